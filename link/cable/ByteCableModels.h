// The link cables that hand over whole bytes, and what sets one apart from
// another: its id in the cable library, the name the user knows it by, and
// whether it is found on USB or on a serial port. One row a cable.
#pragma once

enum class ByteCableModel { kSilverLink, kGrayLink, kBlackLink };

struct ByteCableFacts {
  ByteCableModel model;
  int libraryModel;  // the cable library's CableModel
  const char* name;  // "GrayLink"
  bool usb;          // found on USB by itself; otherwise on the serial port it is given
};

const ByteCableFacts& FactsOf(ByteCableModel model);
