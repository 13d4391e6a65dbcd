// lumigrab-capture --request-screen: asks the calculator for its screen
// instead of waiting for a transfer, and saves it as a one-layer picture.
#pragma once

#include <ostream>

#include "tools/CaptureCommand.h"

// Runs the request on the port already selected and reachable, and saves the
// screen to the output name (its "{}" read as 1) in the format asked for or
// the name's; OUTPUT "-" writes the picture itself to saved instead. --wait
// is how long the calculator may take to start each answer. Status texts and
// the reason for a failure go to log, the saved file's name to saved. kCaptureDone, or kCaptureFailed with no file written when the
// calculator gave no answer, a bad one, or the file could not be written.
int CaptureScreen(const CaptureOptions& options, std::ostream& log, std::ostream& saved);
