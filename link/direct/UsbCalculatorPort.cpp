#include "link/direct/UsbCalculatorPort.h"

#include <algorithm>
#include <utility>

#include "link/cable/CableLibraryUsbPort.h"
#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

namespace {

// What every read is given room for. The cable library's read, when it ends
// on the last byte of a full USB packet from an Nspire, reads once more, to
// take the empty packet that should follow, into the start of the buffer it
// was handed and as much as a USB packet may hold, whatever it was asked
// for: a calculator that sends a full packet there instead would write
// past a buffer of the size asked for. A USB packet's size field says at
// most this.
constexpr size_t kReadRoom = 0x10000;

// The row the cable library's reading of the USB descriptors names; nullptr
// where it could not tell.
const UsbCalculatorRow* RowOfVariant(CableVariant variant) {
  switch (variant) {
    case CABLE_VARIANT_TI84P: return UsbCalculatorCalled("TI-84 Plus");
    case CABLE_VARIANT_TI84PSE: return UsbCalculatorCalled("TI-84 Plus Silver Edition");
    case CABLE_VARIANT_TI84PCSE: return UsbCalculatorCalled("TI-84 Plus C Silver Edition");
    case CABLE_VARIANT_TI84PCE: return UsbCalculatorCalled("TI-84 Plus CE");
    case CABLE_VARIANT_TI83PCE: return UsbCalculatorCalled("TI-83 Premium CE");
    case CABLE_VARIANT_TI82A: return UsbCalculatorCalled("TI-82 Advanced");
    case CABLE_VARIANT_TI84PT: return UsbCalculatorCalled("TI-84 Plus T");
    case CABLE_VARIANT_TI89TM: return UsbCalculatorCalled("TI-89 Titanium");
    case CABLE_VARIANT_NSPIRE: return UsbCalculatorCalled("TI-Nspire");
    default: return nullptr;
  }
}

}  // namespace

UsbCalculatorPort::UsbCalculatorPort(UsbPaths usbPaths, UsbPlace place, UsbIdentifier identify)
    : usbPaths_(std::move(usbPaths)), place_(place), identify_(std::move(identify)), room_(kReadRoom) {
  ticables_library_init();
  ticalcs_library_init();
}

UsbCalculatorPort::~UsbCalculatorPort() {
  Close();
  ticalcs_library_exit();
  ticables_library_exit();
}

std::string UsbCalculatorPort::Open() {
  if (calc_) return {};
  device_ = nullptr;
  for (const UsbDevice& device : kUsbCalculatorDevices)
    if (UsbDeviceListed(device, usbPaths_, place_)) {
      device_ = &device;
      break;
    }
  if (!device_) {
    if (UsbDeviceListed(kNspireCxIiUsb, usbPaths_, place_)) return kNspireCxIiText;
    return place_.Given() ? "the calculator is no longer plugged in (no calculator at USB " + place_.Text() + ")"
                          : kNoUsbCalculatorText;
  }
  std::string problem = UsbCableProblem(*device_, usbPaths_, place_);
  if (!problem.empty()) return problem;
  // The calculator's port in the cable library's list of TI devices, which
  // may hold a SilverLink and other calculators before it.
  const int port = CableLibraryUsbPort(place_, UsbFirstOf::kCalculator, problem);
  if (port == 0) return problem;

  // The library's list says what the calculator's descriptors tell of it.
  CableDeviceInfo* infos = nullptr;
  int count = 0;
  const UsbCalculatorRow* row = nullptr;
  if (ticables_get_usb_device_info(&infos, &count) == 0 && infos && port <= count &&
      infos[port - 1].family != CABLE_FAMILY_DBUS && infos[port - 1].family != CABLE_FAMILY_UNKNOWN) {
    row = RowOfVariant(infos[port - 1].variant);
    // Descriptors the library cannot read: it takes the family's likeliest model.
    if (!row) {
      const CalcModel model = ticalcs_device_info_to_model(&infos[port - 1]);
      for (const UsbCalculatorRow& candidate : kUsbCalculatorRows)
        if (LibraryModel(candidate) == model && UsbIdText(candidate.product).data() == std::string_view(device_->product)) {
          row = &candidate;
          break;
        }
    }
  }
  if (infos) ticables_free_usb_device_info(infos);
  if (!row) return "the calculator library does not know the calculator on USB (0451:" +
                   std::string(device_->product) + ")";

  std::string attached = Attach(*row, port);
  if (!attached.empty()) return attached;
  // The calculator's own word on what it is settles what its descriptors
  // leave open (the CE and the TI-83 Premium CE share a product id, an
  // Nspire's descriptors are the same for the classic and the CX).
  const UsbCalculatorRow* named = identify_ ? identify_(*this, *row) : row;
  if (named && named != row) {
    if (LibraryModel(*named) != LibraryModel(*row)) {
      Close();
      attached = Attach(*named, port);
      if (!attached.empty()) return attached;
    }
    row_ = named;
  }
  return {};
}

std::string UsbCalculatorPort::Attach(const UsbCalculatorRow& row, int port) {
  CableHandle* cable = ticables_handle_new(CABLE_USB, static_cast<CablePort>(port));
  CalcHandle* calc = cable ? ticalcs_handle_new(LibraryModel(row)) : nullptr;
  if (!calc) {
    if (cable) ticables_handle_del(cable);
    return std::string("the calculator library was built without the ") + row.name + "'s USB port";
  }
  ticables_options_set_timeout(cable, 10);
  const int code = ticalcs_cable_attach(calc, cable);
  if (code != 0) {
    ticalcs_cable_detach(calc);
    ticalcs_handle_del(calc);
    ticables_handle_del(cable);
    return LibraryOpenProblem(code, LibraryMessage(code), {}, "the calculator's USB port");
  }
  cable_ = cable;
  calc_ = calc;
  row_ = &row;
  return {};
}

void UsbCalculatorPort::SetTransferWait(std::chrono::milliseconds wait) {
  if (cable_) ticables_options_set_timeout(cable_, static_cast<int>(std::max<long long>(1, (wait.count() + 99) / 100)));
}

int UsbCalculatorPort::SendTransfer(std::span<const uint8_t> bytes) {
  if (!cable_) return kWriteError;
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  return ticables_cable_send(cable_, out.data(), static_cast<uint32_t>(out.size()));
}

int UsbCalculatorPort::ReceiveTransfer(uint8_t* out, size_t count) {
  if (!cable_) return kReadError;
  if (count > room_.size()) return kInvalidPacket;
  const int code = ticables_cable_recv(cable_, room_.data(), static_cast<uint32_t>(count));
  if (code == 0) std::copy_n(room_.begin(), count, out);
  return code;
}

void UsbCalculatorPort::DropLeftOver() {
  if (!cable_) return;
  // Silence for the cable's shortest wait (a tenth of a second) is the end;
  // never more than one read could hand back.
  ticables_options_set_timeout(cable_, 1);
  // Each read through the room, as any read (kReadRoom says why).
  for (size_t dropped = 0; dropped < kReadRoom && ticables_cable_recv(cable_, room_.data(), 1) == 0; ++dropped) {
  }
}

std::string UsbCalculatorPort::GoneProblem() {
  if (!device_) return {};
  std::string gone = UsbCableProblem(*device_, usbPaths_, place_);
  if (gone.empty()) return {};
  Close();
  return UsbDeviceListed(*device_, usbPaths_, place_) || place_.Given() ? gone : kNoUsbCalculatorText;
}

void UsbCalculatorPort::Close() {
  if (!calc_) return;
  ticalcs_cable_detach(calc_);
  ticalcs_handle_del(calc_);
  ticables_handle_del(cable_);
  calc_ = nullptr;
  cable_ = nullptr;
  row_ = nullptr;
}

}  // namespace lumigrab
