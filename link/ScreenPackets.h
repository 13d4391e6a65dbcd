// The screen request's packet exchange, over any link that moves bytes: the
// PC asks, the calculator acknowledges and sends its screen in a data packet,
// and the PC acknowledges it or asks again after a bad checksum. This is what
// a link's FetchScreen does unless its calculator library fetches the screen
// itself.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "link/Link.h"

namespace lumigrab {

// How long auto waits for an answer to an address before it asks the next:
// a calculator acknowledges a request at once, so one that stays silent this
// long ignores packets sent to that address.
inline constexpr std::chrono::milliseconds kProbeWait{1000};
// Data packets taken in all, resends after a bad checksum included.
inline constexpr int kScreenTries = 3;

// Why a request fails when not even its first byte could be sent.
inline const std::string kRequestNotTaken = "the calculator did not take the screen request";

// The addresses auto asks in turn: every one a calculator of the family
// answers to (protocol/Calculators.h), the one most models answer to first
// (what an owner most likely has): the TI-89's, TI-92 Plus's and Voyage
// 200's, then the TI-92's.
std::vector<uint8_t> ProbeAddresses();

// An explicit model is addressed by its own id and only its answer is taken.
// kAuto asks each of ProbeAddresses(), all but the last within kProbeWait,
// and names the model from the id the answer carries; it works whether a
// calculator ignores a packet sent to another model or answers it. After a
// failure whatever the calculator still sends is read and dropped until it
// falls silent, so nothing of it is later taken for the start of a transfer.
// Empty on success, otherwise why not, in words for the user.
std::string ExchangeScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                           Screen& screen, CalculatorModel& answered, const CutOff& cutOff = {});

}  // namespace lumigrab
