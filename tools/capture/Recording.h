// lumigrab-capture --record: every picture that arrives, received or asked
// for again and again with --request-screen, becomes a frame of an animated
// GIF, written as it arrives, until --count pictures are in, --wait runs out
// or the user stops the tool; the file is then closed as a valid GIF.
#pragma once

#include <ostream>

#include "exchange/choice/ScreenSession.h"
#include "link/CutOff.h"
#include "link/Link.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/capture/HeadlessView.h"

namespace lumigrab {

// Records into options.record through link, its port already selected;
// cutOff says when to stop (cutOff.Stopped()) and when --wait runs out. Status texts and
// problems go to log; the recording's name goes to saved once it is closed
// holding a frame (unless that file is standard output itself); a recording
// that got none leaves the path as it was. A failed transfer or
// request is told on log and the recording goes on.
// kCaptureDone when the file holds at least one frame; otherwise
// kCaptureWaitedOut when --wait ran out or the user stopped it first;
// kCaptureFailed when the file could not be written or the link was lost
// (the frames so far are kept).
int RecordPictures(const CaptureOptions& options, ScreenSession& session, Link& link, const CutOff& cutOff, std::ostream& log,
                   std::ostream& saved, const HeadlessView::PauseFunction& pause);

}  // namespace lumigrab
