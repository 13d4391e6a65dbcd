// The receiving half of lumigrab-capture: the window's reception cycle run
// one cycle after another through a headless view, sleeping while the lines
// are idle, until enough pictures have arrived. Saving pictures one by one
// and recording them both take theirs from here.
#pragma once

#include <functional>
#include <ostream>

#include "image/Picture.h"
#include "link/CutOff.h"
#include "link/Link.h"
#include "tools/capture/HeadlessView.h"

namespace lumigrab {

enum class ReceiveEnd {
  kEnough,      // enough() said so
  kWaitedOut,   // the deadline passed first
  kLinkLost,    // the port or cable went away (said on log)
  kNotKept,     // take() could not keep a picture
};

// Runs reception cycles on link, its port already selected, until enough()
// is true or cutOff is past its deadline (a transfer in progress is then
// cut off). Each picture received goes to take, which returns false
// when it could not keep it (and has said why). Status texts go to log;
// pause serves the rest after an error, never past the deadline.
ReceiveEnd ReceivePictures(Link& link, const CutOff& cutOff, std::ostream& log,
                           const HeadlessView::PauseFunction& pause,
                           const std::function<bool(const Picture&)>& take,
                           const std::function<bool()>& enough);

}  // namespace lumigrab
