// Both directions of the bit handshake on the current port pair, with every
// wait bounded by the clock instead of a poll count. For exchanges the PC
// starts (a request and its answer): the calculator may take its time to
// answer, and how fast the port reads should not decide how long that is.
#pragma once

#include <chrono>

#include "protocol/Patience.h"

// The calculator gives up on a transition it waits for after about this
// long, so waiting as long for each of its own never abandons a calculator
// that is still in time.
inline constexpr std::chrono::milliseconds kTransitionTimeout = kCalculatorPatience;

// How long both lines must stay idle before the PC takes one to send: time
// for a calculator that has just sent a byte to see the PC's last answer let
// go, before a line goes low again.
inline constexpr std::chrono::milliseconds kIdleBeforeSending{1};

// Sends one byte, least significant bit first. It first releases its own
// lines (writes 3) and waits until both lines have been idle for
// kIdleBeforeSending. For each bit the PC holds line B low for a 1
// (writes 2) or line A for a 0 (writes 1), waits for the calculator to answer
// on the other line, releases (writes 3) and waits for that line to be
// released. Each wait, the one for idle lines included, lasts
// transitionTimeout and a few looks at the lines after it. Returns false on
// a time-out, with no pair chosen or when the pair cannot be reached (and
// then touches nothing); otherwise the data register holds 3 afterwards.
bool SendByte(int value, std::chrono::milliseconds transitionTimeout = kTransitionTimeout);

// Receives one byte with the same handshake as ReceiveByte, but waits up to
// firstBitWait for the byte to start and up to transitionTimeout for each
// later transition. Returns 0..255, or -1 on a time-out, with no pair chosen
// or when the pair cannot be reached; unlike ReceiveByte it leaves 3 on the
// data register whenever it wrote anything, so the link is always released.
int ReceiveByteWithin(std::chrono::milliseconds firstBitWait,
                      std::chrono::milliseconds transitionTimeout = kTransitionTimeout);
