// What sets one byte cable apart from another: its id in the cable library,
// the name the user knows it by, and whether it is found on USB or on a
// serial port. The table of link kinds (chooser/LinkKinds) holds them, a row
// a cable, and hands them to LibraryCable.
#pragma once

namespace lumigrab {

struct CableFacts {
  int libraryModel = 0;        // the cable library's CableModel (kLibraryGrayLink, ...)
  const char* name = nullptr;  // "GrayLink"
  bool usb = false;            // found on USB by itself; otherwise on the serial port it is given
};

// The cable library's ids of the cables, as its CableModel numbers them. Its
// header stays inside this folder (it brings GLib with it), so the numbers
// are spelled here and LibraryCable.cpp checks them against the header.
inline constexpr int kLibraryGrayLink = 1;
inline constexpr int kLibraryBlackLink = 2;
inline constexpr int kLibrarySilverLink = 4;

}  // namespace lumigrab
