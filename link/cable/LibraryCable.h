// A serial or USB link cable reached through the cable library
// (libticables2), which runs the cable's own protocol and hands over bytes.
#pragma once

#include <string>

#include "link/cable/ByteCable.h"
#include "link/cable/CableFacts.h"
#include "link/cable/CableProblems.h"

struct _CableHandle;

namespace lumigrab {

class LibraryCable : public ByteCable {
 public:
  // facts: the cable's row in the table of link kinds. device: the serial
  // port for the serial cables; ignored for the USB cable, which is the one
  // at place on USB (the first the cable library lists where none is given).
  LibraryCable(const CableFacts& facts, std::string device, UsbPaths usbPaths = SystemUsbPaths(),
               UsbPlace place = {});
  ~LibraryCable() override;
  LibraryCable(const LibraryCable&) = delete;
  LibraryCable& operator=(const LibraryCable&) = delete;

  std::string Open() override;
  bool IsOpen() const override { return handle_ != nullptr; }
  Result Receive(uint8_t& byte, std::chrono::milliseconds wait) override;
  // One call of the library for the whole block; 0 arrived when it fails.
  size_t ReceiveBlock(std::span<uint8_t> bytes, std::chrono::milliseconds wait, Result& result) override;
  bool Unplugged() const override { return unplugged_; }
  bool Pending() override;
  std::string Send(const std::vector<uint8_t>& bytes) override;
  std::string Name() const override;
  std::string Where() const override;

 private:
  // Sets the library's time-out (in tenths of a second) when it changes.
  void SetTimeOut(std::chrono::milliseconds wait);
  // All of bytes, or why not.
  Result Received(std::span<uint8_t> bytes, std::chrono::milliseconds wait);
  void Close();
  // Whether the cable is gone from the system: the USB device no longer
  // listed, the serial port's node (a USB adapter's, say) removed.
  bool Vanished();
  // After the library failed: when the cable vanished, closes it and says so.
  bool NoteFailure();

  CableFacts facts_;
  std::string device_;
  UsbPaths usbPaths_;
  UsbPlace place_;
  _CableHandle* handle_ = nullptr;
  unsigned tenths_ = 0;
  bool unplugged_ = false;
};

}  // namespace lumigrab
