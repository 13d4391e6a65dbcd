// Asking the calculator for its screen: the exchange the link carries fetches
// it (exchange/choice/ScreenSession.h), and the screen becomes a picture of
// what the calculator's display shows.
#pragma once

#include <chrono>
#include <string>

#include "image/LayerRendering.h"
#include "image/Picture.h"
#include "link/CutOff.h"
#include "protocol/Calculators.h"

namespace lumigrab {

class Link;
class PictureView;
class ScreenSession;

// What the status bar shows while the request runs; "Done" follows on success.
inline const std::string kRequestingText = "Requesting the screen...";

// How long the calculator may take to start each of its answers.
inline constexpr std::chrono::milliseconds kAnswerWait{2000};

// What of the screen buffer a requested picture holds: what the display of
// the model that answered shows, or all of it whatever the model.
enum class ScreenPart { kDisplay, kWholeBuffer };

// Asks the calculator of `model` (kAuto: whichever answers) through link
// and on success makes picture the screen (see image/ScreenPicture.h: a
// one-bit screen exactly as a one-layer transfer is painted), cut to the
// display of the model that answered (a TI-89's 160 x 100; with kWholeBuffer
// the whole screen as it came), and, when given, sets `answered` to that
// model. False with error set otherwise (and at once once cutOff is reached);
// the picture is then untouched.
// This one remembers nothing between requests: auto searches afresh each time.
bool RequestScreen(Link& link, CalculatorModel model, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait = kAnswerWait, CalculatorModel* answered = nullptr,
                   ScreenPart part = ScreenPart::kDisplay, const CutOff& cutOff = {});
// The same within session, which auto asks the model that answered it last
// first and which learns each answer to auto.
bool RequestScreen(ScreenSession& session, Link& link, CalculatorModel model, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait = kAnswerWait, CalculatorModel* answered = nullptr,
                   ScreenPart part = ScreenPart::kDisplay, const CutOff& cutOff = {});

// The request as the window runs it, in the manner of a reception cycle:
// timer off, kRequestingText, the exchange, then the screen's picture (as
// RequestScreen makes it) shown whole, and "Done", or "Error recieving
// picture" with the picture untouched; either shown for the usual pause
// before "Waiting to recieve...", and the timer on again. Returns why it failed (empty on
// success); `answered`, when given, is set to the model that answered.
std::string ShowRequestedScreen(PictureView& view, Link& link, CalculatorModel model,
                                std::chrono::milliseconds answerWait = kAnswerWait,
                                CalculatorModel* answered = nullptr);
// The same within session, as RequestScreen's; cutOff ends the exchange early.
std::string ShowRequestedScreen(PictureView& view, ScreenSession& session, Link& link, CalculatorModel model,
                                std::chrono::milliseconds answerWait = kAnswerWait,
                                CalculatorModel* answered = nullptr, const CutOff& cutOff = {});

}  // namespace lumigrab
