// The work of one timer tick: wait for a transfer, check its header, receive
// its layers, paint them, and keep the user told through the view.
#pragma once

#include <string>

#include "link/CutOff.h"
#include "protocol/Patience.h"

namespace lumigrab {

class Link;
class PictureView;

// The status texts, exactly as the user sees them.
inline const std::string kWaitingText = "Waiting to recieve...";
inline const std::string kErrorText = "Error recieving picture";
inline const std::string kDoneSuffix = "Done";
std::string ReceivingText(int layerCount);

// How long a result or an error stays on screen before waiting again is
// kResultPauseMs, beside the calculator's own patience.

// One cycle on link: the first byte is looked for briefly, the rest waited
// for as the calculator's patience allows; once cutOff is reached a transfer
// in progress ends at once, as a failed one.
void ReceptionCycle(PictureView& view, Link& link, const CutOff& cutOff = {});

}  // namespace lumigrab
