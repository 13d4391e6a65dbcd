// The calculator library as the USB port's files share it: its header
// (whose C the compiler is told how to read), the error numbers it answers
// with that have a cause worth naming, its words for a number, and its model
// for a row of the USB calculators.
#pragma once

#include <string>

// The calculator library's headers use C's restrict, which C++ spells
// __restrict.
#define restrict __restrict
#include <ticalcs.h>
#include <dusb_cmd.h>
#undef restrict

#include "link/direct/UsbCalculators.h"

namespace lumigrab {

// The libraries' error numbers that have a cause worth naming. Their
// installed headers (/usr/include/tilp2/ticables.h, ticalcs.h) define only a
// few of them (ERROR_READ_TIMEOUT 4, ERROR_WRITE_TIMEOUT 6, ERROR_ABORT 256,
// ERROR_EOT 262), so these are the numbers libticables2 1.3.6 and
// libticalcs2 1.1.10 (Debian 12: both ~git20221211) answer with.
enum LibraryError {
  kReadError = 3,
  kReadTimeOut = 4,
  kWriteError = 5,
  kWriteTimeOut = 6,
  kInvalidPacket = 266,
  kUnsupported = 271,        // an Nspire's screen in bits a pixel it does not know
  kInvalidScreenshot = 284,  // a screen of a size or kind it does not know for the model
  kCalculatorError = 300,    // up to 349: the calculator's own refusal
  kAborted = 256,            // the caller cut the exchange off (ERROR_ABORT)
};

// The library's own words for code.
std::string LibraryMessage(int code);

// The library's model for a row.
CalcModel LibraryModel(const UsbCalculatorRow& row);

}  // namespace lumigrab
