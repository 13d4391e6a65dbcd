// The work of one timer tick: wait for a transfer, check its header, receive
// its layers, paint them, and keep the user told through the view.
#pragma once

#include <string>

#include "protocol/Patience.h"

class PictureView;

// The status texts, exactly as the user sees them.
inline const std::string kWaitingText = "Waiting to recieve...";
inline const std::string kErrorText = "Error recieving picture";
inline const std::string kDoneSuffix = "Done";
std::string ReceivingText(int layerCount);

// How long a result or an error stays on screen before waiting again is
// kResultPauseMs, beside the calculator's own patience.

void ReceptionCycle(PictureView& view);
