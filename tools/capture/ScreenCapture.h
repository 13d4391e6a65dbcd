// lumigrab-capture --request-screen: asks the calculator for its screen
// instead of waiting for a transfer, and saves it as a one-layer picture.
#pragma once

#include <functional>
#include <ostream>

#include "tools/capture/CaptureCommand.h"

// Runs the request on the port already selected and reachable, and saves the
// screen to the output name (its "{}" read as 1) in the format asked for or
// the name's; OUTPUT "-" writes the picture itself to saved instead. --wait
// is how long the calculator may take to start each answer. Status texts and
// the reason for a failure go to log, the saved file's name to saved
// (unless that file is standard output itself).
// kCaptureDone; with no file written, kCaptureWaitedOut when the exchange
// failed after waitPassed() became true (--wait ran out), otherwise
// kCaptureFailed when the calculator gave no answer or a bad one, or the
// file could not be written.
int CaptureScreen(const CaptureOptions& options, std::ostream& log, std::ostream& saved,
                  const std::function<bool()>& waitPassed);
