// Reads a picture file as a calculator screen, with Qt's image readers (PNG,
// BMP, PGM and the rest). A 240 x 128 picture is taken as it is; any other
// size is scaled to fit inside 240 x 128, keeping its proportions, and
// centred on white. Transparent parts are white.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/Picture.h"

namespace lumigrab {

// The most pixels a picture may have (8192 x 4096, or as many in another
// shape): few enough to decode in 256 MB at the most a pixel can take, and
// far more than a screen of 240 x 128 needs. A larger one is refused from
// its header, before it is decoded.
inline constexpr int64_t kMostScreenImagePixels = int64_t{8192} * 4096;

// Nothing, with error set, when the file cannot be read as a picture: it is
// missing, a folder, anything but a regular file (a pipe is refused at once,
// not waited on), too large, or no picture Qt reads.
std::optional<Picture> LoadScreenImage(const std::string& path, std::string& error);

}  // namespace lumigrab
