// lumigrab-capture's work: run the window's reception cycle through a
// headless view until the pictures asked for are saved, or time runs out; or,
// with requestScreen, ask the calculator for its screen and save that; or,
// with record, make every picture a frame of an animated GIF.
// Unlike the window it sleeps while the lines are idle, and goes straight
// back to waiting after a picture.
#pragma once

#include <functional>
#include <ostream>

#include "chooser/PortEntries.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/capture/HeadlessView.h"

namespace lumigrab {

// Chooses the entry --port names (a link of one entry: that one) where none
// is chosen yet, and receives through it. Status texts and problems go to log, the
// names of saved files to saved (but for a file that is standard output
// itself); with OUTPUT "-", the picture itself goes to saved, and no name.
// pause serves the rest after an error. --wait cuts a transfer in progress
// off when it runs out. A recording ends cleanly once stopped() is true (the
// tool's SIGINT or SIGTERM), a transfer in progress cut off; the other runs
// do not ask.
// Returns one of the kCapture exit statuses.
int RunCapture(const CaptureOptions& options, PortEntries& entries, std::ostream& log,
               std::ostream& saved, const HeadlessView::PauseFunction& pause = HeadlessView::Sleep,
               const std::function<bool()>& stopped = [] { return false; });

}  // namespace lumigrab
