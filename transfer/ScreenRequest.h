// Asking the calculator for its screen: the exchange through a screen source
// (protocol in transfer/LinkScreenSource.h), and the screen as a picture of
// what the calculator's display shows.
#pragma once

#include <chrono>
#include <string>

#include "image/LayerRendering.h"
#include "image/Picture.h"
#include "protocol/Calculators.h"

class ByteLink;
class PictureView;
class ScreenSource;

// What the status bar shows while the request runs; "Done" follows on success.
inline const std::string kRequestingText = "Requesting the screen...";

// How long the calculator may take to start each of its answers.
inline constexpr std::chrono::milliseconds kAnswerWait{2000};
// Data packets taken in all, resends after a bad checksum included.
inline constexpr int kScreenTries = 3;

// Runs the exchange with a TI-92 on link and leaves the screen, one layer of
// 3840 bytes, in the first layer of `layers`. Returns an empty text on
// success, otherwise why not, in words for the user.
std::string ReceiveScreen(ByteLink& link, LayerBuffer& layers,
                          std::chrono::milliseconds answerWait = kAnswerWait);

// What of the screen buffer a requested picture holds: what the display of
// the model that answered shows, or all of it whatever the model.
enum class ScreenPart { kDisplay, kWholeBuffer };

// Asks the calculator of `model` (kAuto: whichever answers) through source
// and on success makes picture the screen (see image/ScreenPicture.h: a
// one-bit screen exactly as a one-layer transfer is painted), cut to the
// display of the model that answered (a TI-89's 160 x 100; with kWholeBuffer
// the whole screen as it came), and, when given, sets `answered` to that
// model. False with error set otherwise; the picture is then untouched.
bool RequestScreen(ScreenSource& source, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait = kAnswerWait,
                   CalculatorModel* answered = nullptr, ScreenPart part = ScreenPart::kDisplay);
// The same with a TI-92 over link.
bool RequestScreen(ByteLink& link, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait = kAnswerWait);

// The request as the window runs it, in the manner of a reception cycle:
// timer off, kRequestingText, the exchange, then the screen's picture (as
// RequestScreen makes it) shown whole, and "Done", or "Error recieving
// picture" with the picture untouched; either shown for the usual pause
// before "Waiting to recieve...", and the timer on again. Returns why it failed (empty on
// success); `answered`, when given, is set to the model that answered.
std::string ShowRequestedScreen(PictureView& view, ScreenSource& source, CalculatorModel model,
                                std::chrono::milliseconds answerWait = kAnswerWait,
                                CalculatorModel* answered = nullptr);
// The same with a TI-92 over link.
std::string ShowRequestedScreen(PictureView& view, ByteLink& link,
                                std::chrono::milliseconds answerWait = kAnswerWait);
