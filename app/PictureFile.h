// Saving the picture as a BMP file. The bytes go to a temporary file beside
// the target, which replaces the target only once it is complete: a failed
// save never destroys the file that was there, nor leaves half a picture.
#pragma once

#include <QString>

#include "picture/Picture.h"

// Writes picture as a 24-bit BMP to fileName, used exactly as given. Returns
// an empty text on success, otherwise what the user is told: "Cannot create
// file <fileName>" or "Stream write error".
QString SavePictureFile(const QString& fileName, const Picture& picture);
