// The picture as Qt's image, for handing it to other programs (the clipboard,
// drag and drop).
#pragma once

#include <QImage>

#include "image/Picture.h"

// 240 x 128, QImage::Format_RGB32, every pixel the picture's colour.
QImage PictureToImage(const Picture& picture);
