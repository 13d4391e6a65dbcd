// The link an exchange the PC starts goes over: the one place that decides
// between the bit handshake on the current port pair and a link cable that
// hands over whole bytes.
#pragma once

#include <memory>

#include "link/ByteLink.h"

// The link for whatever stands behind the current pair now: the link cable
// when one hands over bytes, otherwise the port pair's handshake (which fails
// at once when no pair is chosen or it cannot be reached). Choose it again
// after the pair or its backend changes.
std::unique_ptr<ByteLink> CurrentByteLink();
