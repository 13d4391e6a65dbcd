// The screen request's packet exchange, over any link that moves bytes: the
// PC asks, the calculator acknowledges and sends its screen in one data
// packet, and the PC acknowledges it or asks again after a bad checksum. The
// same packets reach every calculator with a link port; only the ids and the
// screen's size differ (protocol/Calculators.h). LinkPortExchange.h speaks
// it for every link that moves bytes.
#pragma once

#include <chrono>
#include <string>

#include "link/Link.h"
#include "protocol/Calculators.h"
#include "protocol/Screen.h"

namespace lumigrab {

// How long auto waits for an answer to one question before it asks the
// next: a calculator acknowledges at once, so one that stays silent this
// long ignores packets sent that way.
inline constexpr std::chrono::milliseconds kProbeWait{1000};
// Data packets taken in all, resends after a bad checksum included.
inline constexpr int kScreenTries = 3;

// Why a request fails when not even its first byte could be sent.
inline const std::string kRequestNotTaken = "the calculator did not take the screen request";

// An explicit model is addressed by its own id and only its answer is taken.
// kAuto looks for whichever calculator is there: first the model `first`
// (the one that answered last) at its address, then the ready check to any address (the
// TI-73, TI-83 Plus and TI-84 Plus answer it; a version request then tells
// the last two apart), then a screen request to each of ProbeAddresses();
// all but the last within kProbeWait. A screen a probing request brings is
// the screen taken (and the version asked after it where it tells the model). After a failure whatever the calculator still sends is
// read and dropped until it falls silent, so nothing of it is later taken
// for the start of a transfer. `exact`, when given, says on the way in
// whether `first` was named exactly when it answered last (then the same ids
// answering again are that model, with no version asked), and on the way
// out whether `answered` is the very model or only the first of those sharing
// its ids. Empty on success, otherwise why not, in words for the user.
std::string ExchangeScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                           Screen& screen, CalculatorModel& answered, const CutOff& cutOff = {},
                           CalculatorModel first = CalculatorModel::kAuto, bool* exact = nullptr);

}  // namespace lumigrab
