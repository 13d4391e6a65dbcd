// The messages between the fake libusb (in the program under test) and the
// far ends of its devices (in the test), each device on a socket of its own:
// one datagram of a SOCK_SEQPACKET Unix socket per
// request and one per answer, so a USB transfer is one message each way and
// its boundaries, empty completions included, survive the trip.
//
// Request: a kind byte, then
//   kProbe: nothing                 (is the device there, and which is it)
//   kOpen, kClose: nothing
//   kWrite: endpoint, then the transfer's bytes
//   kRead: endpoint, u32 length, u32 wait in milliseconds (0: forever)
// Answer: a status byte (0, or a negative libusb error as int8), then
//   kProbe: u16 vendor, u16 product, u16 release (bcdDevice), then the
//           product string (status LIBUSB_ERROR_NO_DEVICE: gone)
//   kRead: the bytes read, any number up to length, none included
// Numbers are little-endian.
#pragma once

#include <cstdint>
#include <string>

namespace fake_usb {

enum Request : uint8_t { kProbe = 'P', kOpen = 'O', kClose = 'C', kWrite = 'W', kRead = 'R' };

// The environment variable that names the fixture's folder: device n's
// socket is SocketName(n) in it, and its sys/ and dev/ trees stand in for
// /sys and /dev (device n as sys/bus/usb/devices/1-n, all on bus 1).
inline constexpr const char* kFolderVariable = "LUMIGRAB_FAKE_USB";
inline constexpr int kSlots = 8;  // devices 1 to kSlots
inline std::string SocketName(int slot) { return "usb-" + std::to_string(slot) + ".socket"; }
inline std::string SysName(int slot) { return "1-" + std::to_string(slot); }

// Largest message either way: a transfer of up to 64 KiB and its header.
inline constexpr int kMaxMessage = 65536 + 16;

}  // namespace fake_usb
