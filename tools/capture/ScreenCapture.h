// lumigrab-capture --request-screen: asks the calculator for its screen
// instead of waiting for a transfer, and saves it as a one-layer picture of
// what the calculator's display shows.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "image/Picture.h"
#include "exchange/choice/ScreenSession.h"
#include "link/CutOff.h"
#include "link/Link.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/capture/HeadlessView.h"

namespace lumigrab {

// What the user is told of the calculator that answered ("TI-89 answered"):
// the model asked for, the model itself where the link named it exactly,
// or under auto every model that answers with its ids ("TI-92 Plus or
// Voyage 200 answered").
std::string AnsweredText(CalculatorModel asked, CalculatorModel answered, bool exactly);

// One request through link, within session, for the model `asked`, its status texts and
// who answered (named as the options ask) on log. On success the picture
// holds the screen, its visible size the display's of the model that
// answered (the whole buffer with --full). Under auto the link asks the
// model that answered last first and looks again for whichever is there
// when it does not answer, so a series goes on after the calculator is
// swapped. False with error set otherwise (at once once cutOff is
// reached); the caller says so.
bool RequestScreenOnce(const CaptureOptions& options, ScreenSession& session, Link& link, CalculatorModel asked,
                       std::chrono::milliseconds answerWait, Picture& picture, std::ostream& log,
                       std::string& error, const CutOff& cutOff = {});

// Runs the request on link, its port already selected and reachable, and
// saves the screen to the output name (its "{}" read as 1) in the format
// asked for or the name's; OUTPUT "-" writes the picture itself to saved
// instead. Status texts and the reason for each failure go to log, the saved
// file's name to saved (unless that file is standard output itself).
// Without --wait the calculator is asked once: kCaptureFailed when it gave
// no answer or a bad one. With --wait it is asked again after each failure,
// pause serving the rest in between, for a calculator that is busy or still
// being plugged in, until it answers or cutOff's deadline passes:
// kCaptureWaitedOut then, the last reason said. A link lost, or a file that
// cannot be written, is kCaptureFailed either way.
int CaptureScreen(const CaptureOptions& options, ScreenSession& session, Link& link, const CutOff& cutOff, std::ostream& log,
                  std::ostream& saved, const HeadlessView::PauseFunction& pause);

}  // namespace lumigrab
