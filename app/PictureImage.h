// The picture as Qt's image, for handing it to other programs (the clipboard,
// drag and drop).
#pragma once

#include <QImage>

#include "image/Picture.h"

namespace lumigrab {

// The picture (240 x 128, a TI-89's 160 x 100, any screen's size) times scale,
// QImage::Format_RGB32, every pixel the picture's colour, each one a block of
// scale x scale (no smoothing: the screen's pixels stay sharp when enlarged).
QImage PictureToImage(const Picture& picture, int scale = 1);

}  // namespace lumigrab
