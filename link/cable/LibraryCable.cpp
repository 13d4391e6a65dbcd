#include "link/cable/LibraryCable.h"

#include <ticables.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <utility>

#include "link/cable/CableLibraryUsbPort.h"

namespace lumigrab {

static_assert(kLibraryGrayLink == CABLE_GRY && kLibraryBlackLink == CABLE_BLK && kLibrarySilverLink == CABLE_SLV,
              "the cable ids of CableFacts.h are the library's own");

namespace {

std::string LibraryMessage(int code) {
  char* text = nullptr;
  ticables_error_get(code, &text);
  std::string message = text ? text : "";
  if (text) ticables_error_free(text);
  return message;
}

}  // namespace

LibraryCable::LibraryCable(const CableFacts& facts, std::string device, UsbPaths usbPaths, UsbPlace place)
    : facts_(facts), device_(std::move(device)), usbPaths_(std::move(usbPaths)), place_(place) {
  ticables_library_init();
}

LibraryCable::~LibraryCable() {
  Close();
  ticables_library_exit();
}

void LibraryCable::Close() {
  if (!handle_) return;
  ticables_cable_close(handle_);
  ticables_handle_del(handle_);
  handle_ = nullptr;
}

bool LibraryCable::Vanished() {
  if (facts_.usb) return !UsbDeviceListed(kSilverLinkUsb, usbPaths_, place_);
  std::error_code error;
  return !std::filesystem::exists(device_, error);
}

bool LibraryCable::NoteFailure() {
  if (!Vanished()) return false;
  // What the library still holds of the cable is of no use: a cable plugged
  // back in is a new device, opened afresh.
  Close();
  unplugged_ = true;
  return true;
}

std::string LibraryCable::Open() {
  if (handle_) return {};
  const bool usb = facts_.usb;
  std::string problem = usb ? UsbCableProblem(kSilverLinkUsb, usbPaths_, place_) : PrepareSerialPort(device_);
  if (!problem.empty()) return problem;
  // The library opens a USB cable by its place in the library's list of TI
  // devices, which may hold calculators and other cables before it.
  const int port = usb ? CableLibraryUsbPort(place_, UsbFirstOf::kSilverLink, problem) : 1;
  if (port == 0) return problem;

  CableHandle* handle = ticables_handle_new(static_cast<CableModel>(facts_.libraryModel), static_cast<CablePort>(port));
  if (!handle) return "the cable library was built without this cable";
  if (!usb) ticables_cable_set_device(handle, device_.c_str());
  // Taken up when the cable opens; the handle cannot pass it on before.
  ticables_options_set_timeout(handle, 1);
  const int code = ticables_cable_open(handle);
  if (code != 0) {
    ticables_handle_del(handle);
    return LibraryOpenProblem(code, LibraryMessage(code), usb ? std::string() : device_);
  }
  handle_ = handle;
  tenths_ = 1;
  unplugged_ = false;
  return {};
}

void LibraryCable::SetTimeOut(std::chrono::milliseconds wait) {
  const unsigned tenths = static_cast<unsigned>(std::max<long long>(1, (wait.count() + 99) / 100));
  if (tenths == tenths_) return;
  ticables_options_set_timeout(handle_, tenths);
  tenths_ = tenths;
}

ByteCable::Result LibraryCable::Receive(uint8_t& byte, std::chrono::milliseconds wait) {
  Result result = Result::kFailed;
  ReceiveBlock({&byte, 1}, wait, result);
  return result;
}

size_t LibraryCable::ReceiveBlock(std::span<uint8_t> bytes, std::chrono::milliseconds wait, Result& result) {
  result = Received(bytes, wait);
  return result == Result::kByte ? bytes.size() : 0;
}

ByteCable::Result LibraryCable::Received(std::span<uint8_t> bytes, std::chrono::milliseconds wait) {
  if (!handle_) return Result::kFailed;
  if (bytes.empty()) return Result::kByte;
  const auto start = std::chrono::steady_clock::now();
  SetTimeOut(wait);
  // The library's time-out holds for each of the cable's reads, so each
  // byte still comes within wait of the one before.
  const int code = ticables_cable_recv(handle_, bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (code == 0) return Result::kByte;
  if (code == ERROR_READ_TIMEOUT) {
    // The library reads a serial adapter that was pulled out as a line that
    // stays silent; a look for its node tells the two apart. (It fails a USB
    // cable that went away outright.)
    if (!facts_.usb && NoteFailure()) return Result::kFailed;
    return Result::kTimeOut;
  }
  if (NoteFailure()) return Result::kFailed;
  // A broken cable answers at once; take the whole wait all the same.
  std::this_thread::sleep_until(start + wait);
  return Result::kFailed;
}

bool LibraryCable::Pending() {
  if (!handle_) return false;
  CableStatus status = STATUS_NONE;
  return ticables_cable_check(handle_, &status) == 0 && (status & STATUS_RX) != 0;
}

std::string LibraryCable::Send(const std::vector<uint8_t>& bytes) {
  if (!handle_) return "the cable is not open";
  if (bytes.empty()) return {};
  std::vector<uint8_t> copy = bytes;  // the library's send takes a writable buffer
  const int code = ticables_cable_send(handle_, copy.data(), static_cast<uint32_t>(copy.size()));
  if (code == 0) return {};
  if (NoteFailure()) return "the " + Name() + " cable was unplugged";
  return LibraryOpenProblem(code, LibraryMessage(code), device_);
}

std::string LibraryCable::Name() const { return facts_.name; }

std::string LibraryCable::Where() const {
  if (facts_.usb) return "the " + Name() + " cable on USB";
  return "the " + Name() + " cable on " + device_;
}

}  // namespace lumigrab
