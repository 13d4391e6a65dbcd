// Records pictures as an animated GIF, frame by frame as they arrive: each
// frame's delay is the time until the next one, an unchanged picture only
// lengthens the frame before it, and the greys are exact (a small global
// palette of white, black and the grey levels of the layer tables); a frame
// with other colours has a palette of its own, exact up to 256 colours and
// the closest 256 beyond (see GifPalette.h). Nothing at the path changes
// until the file holds a frame; from then on it is a valid GIF ending at a
// whole frame at every moment, so a recorder that is killed, or stopped by a
// full disk, leaves the frames so far readable; memory does not grow with
// the frames.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "image/Picture.h"

namespace lumigrab {

// What the user is told once when a frame's colours were reduced.
inline constexpr const char* kQuantisedText =
    "a frame has more than 256 colours: the recording holds the closest 256 (libimagequant)";

class GifRecorder {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~GifRecorder() = default;

  // Starts a recording into the file at path, each pixel enlarged to scale x
  // scale (1 to 8). The file is created, or replaced as a save replaces one,
  // only once its first frame is written: a recording that ends without a
  // frame leaves the path as it was. nullptr with error set when the file
  // could not be written (anything but a regular file, a folder that does
  // not exist or that we may not write into).
  static std::unique_ptr<GifRecorder> Create(const std::string& path, int scale,
                                             std::string& error);

  // The picture seen at `when`. The recording is as large as the first
  // picture; a later picture is cut or padded with white to it. The frame
  // before it is written now, with its delay measured up to `when`; this one
  // waits for the next picture or Finish. Empty on success, otherwise why
  // the file could not be written; the frames written before are kept and
  // nothing more is written.
  virtual std::string AddPicture(const Picture& picture, Clock::time_point when) = 0;

  // Writes the last frame (shown for as long as since it arrived, at least a
  // hundredth of a second) and ends the file. Empty on success.
  virtual std::string Finish(Clock::time_point when) = 0;

  // Frames the file holds or will hold once finished: pictures that differed
  // from the one before. After a Finish that returned empty, the file is at
  // the path exactly when this is above 0.
  virtual int Frames() const = 0;

  // Whether a frame written so far had more than 256 colours (a colour
  // screen's photo, say), so that its colours are the closest 256 rather
  // than its own; the caller says so once (kQuantisedText).
  virtual bool Quantised() const = 0;
};

}  // namespace lumigrab
