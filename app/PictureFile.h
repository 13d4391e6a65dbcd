// Saving the picture as a BMP file, written the way SaveFile writes: through
// symbolic links, in one rename where that keeps what the user has, in place
// where it would not, and refused where a plain write would be refused.
#pragma once

#include <QString>

#include "image/Picture.h"

namespace lumigrab {

// Writes picture as a 24-bit BMP to fileName, used exactly as given. A name
// that is taken by anything but a regular file (or a link to one), such as a
// pipe or a device, is refused at once. Returns an empty text on success,
// otherwise what the user is told: "Cannot create file <fileName>" or
// "Stream write error".
QString SavePictureFile(const QString& fileName, const Picture& picture);

}  // namespace lumigrab
