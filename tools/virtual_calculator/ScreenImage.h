// Reads a picture file as a calculator screen, with Qt's image readers (PNG,
// BMP, PGM and the rest). A 240 x 128 picture is taken as it is; any other
// size is scaled to fit inside 240 x 128, keeping its proportions, and
// centred on white. Transparent parts are white.
#pragma once

#include <optional>
#include <string>

#include "image/Picture.h"

namespace lumigrab {

// Nothing, with error set, when the file cannot be read as a picture.
std::optional<Picture> LoadScreenImage(const std::string& path, std::string& error);

}  // namespace lumigrab
