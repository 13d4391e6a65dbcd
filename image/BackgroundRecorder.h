// A GIF recording encoded on a thread of its own: each picture handed in is
// queued and encoded while the caller goes on (asking the calculator for the
// next screen, say), so a recording keeps the link's own pace. Pictures are
// encoded in the order they were handed in, each with the time it was seen;
// Finish encodes every picture still queued before it ends the file, so
// nothing that arrived is lost. A few pictures wait at most: beyond that
// AddPicture waits for the encoder, so memory stays bounded when encoding is
// the slower side.
#pragma once

#include <memory>

#include "image/GifRecorder.h"

namespace lumigrab {

// recorder, encoding in the background; nullptr for nullptr. A failure to
// write a picture is told by the next AddPicture or by Finish (whichever
// comes first), as the recorder told it; the pictures after it are not
// written.
std::unique_ptr<GifRecorder> RecordInBackground(std::unique_ptr<GifRecorder> recorder);

}  // namespace lumigrab
