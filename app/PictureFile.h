// Saving the picture to a file, written the way SaveFile writes: through
// symbolic links, in one rename where that keeps what the user has, in place
// where it would not, and refused where a plain write would be refused.
#pragma once

#include <QString>

#include "image/FileFormat.h"
#include "image/Picture.h"

namespace lumigrab {

// Writes picture to fileName, used exactly as given: as PNG where the name
// ends in ".png" in any letter case, else as a 24-bit BMP. A name that is
// taken by anything but a regular file (or a link to one), such as a pipe or
// a device, is refused at once. Returns an empty text on success, otherwise
// what the user is told: "Cannot create file <fileName>", "Stream write
// error", or that memory ran short (the file as it was).
QString SavePictureFile(const QString& fileName, const Picture& picture);

// Writes picture as format to a new file at fileName, never over one that
// exists: false with errno EEXIST then. Other failures give their errno.
bool SaveNewPictureFile(const QString& fileName, PictureFormat format, const Picture& picture);

}  // namespace lumigrab
