// Asking the calculator for its screen: the request and the calculator's
// answer in the link protocol's packets (machine id, command, 16-bit
// little-endian length, then for a data packet the data and a 16-bit
// little-endian sum of the data bytes), and the screen painted as a one-layer
// picture.
#pragma once

#include <chrono>
#include <string>

#include "image/LayerRendering.h"
#include "image/Picture.h"

class ByteLink;
class PictureView;

// What the status bar shows while the request runs; "Done" follows on success.
inline const std::string kRequestingText = "Requesting the screen...";

// How long the calculator may take to start each of its answers.
inline constexpr std::chrono::milliseconds kAnswerWait{2000};
// Data packets taken in all, resends after a bad checksum included.
inline constexpr int kScreenTries = 3;

// Runs the exchange on link and leaves the screen, one layer of 3840 bytes,
// in the first layer of `layers`. Returns an empty text on success, otherwise
// why not, in words for the user. After a failure whatever the calculator
// still sends is read and dropped until it falls silent, so nothing of it is
// later taken for the start of a transfer.
std::string ReceiveScreen(ByteLink& link, LayerBuffer& layers,
                          std::chrono::milliseconds answerWait = kAnswerWait);

// Runs the exchange and on success paints the screen into picture exactly as
// a one-layer transfer is painted (set bits black on white). False with error
// set otherwise; the picture is then untouched.
bool RequestScreen(ByteLink& link, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait = kAnswerWait);

// The request as the window runs it, in the manner of a reception cycle:
// timer off, kRequestingText, the exchange, then the screen painted and
// "Done", or "Error recieving picture" with the picture untouched; either
// shown for the usual pause before "Waiting to recieve...", and the timer on
// again. Returns why it failed (empty on success).
std::string ShowRequestedScreen(PictureView& view, ByteLink& link,
                                std::chrono::milliseconds answerWait = kAnswerWait);
