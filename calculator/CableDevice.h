// The former name of the calculator's real-time loop, kept only until the
// last test that still uses it (tests/tools/StandardStreamsTest.cpp) says
// CalculatorLoop.
#pragma once

#include "calculator/CalculatorLoop.h"

using CableDevice = CalculatorLoop;
