/*
 * Builds links from a request: a constant table pairs each link kind with its texts, its device
 * rule and the function that opens it. A caller takes a row, by kind or by walking the span, and
 * calls the opener it carries; the caller owns the result. The byte cable opener reads the table
 * again to learn which library cable to build. The demo also has a function for its exchange,
 * which has to settle on the same model as its link.
 */
#include "chooser/LinkKinds.h"

#include "calculator/DemoCalculator.h"
#include "calculator/DemoExchange.h"
#include "calculator/DemoLink.h"
#include "calculator/SampleScreens.h"
#include "chooser/OpenLink.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/HandshakeLink.h"
#include "link/cable/ByteCableLink.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/LibraryCable.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "link/direct/DirectLink.h"
#include "link/direct/UsbCalculatorList.h"
#include "link/parport/HardwareRegisters.h"
#include "link/parport/PpdevRegisters.h"
#include "link/virtual/VirtualCableRegisters.h"

namespace lumigrab {

namespace {

// The request goes unused, since nothing in it bears on the legacy ports; the parameters are there
// to fit PortPairOpener.
std::unique_ptr<HandshakeLink> OpenLegacyPorts(const BackendChoice&, std::string&) {
  return std::make_unique<HandshakeLink>(std::make_unique<HardwareRegisters>());
}

// Returns Link although it makes a HandshakeLink: a function pointer does not convert between the
// two return types, and the row stores this one in open, not openPairs.
std::unique_ptr<Link> OpenParport(const BackendChoice& request, std::string&) {
  return std::make_unique<HandshakeLink>(std::make_unique<PpdevRegisters>(PpdevPaths{}, request.device));
}

// Every cable the cable library drives opens alike: its row gives the facts.
std::unique_ptr<Link> OpenByteCable(const BackendChoice& request, std::string&) {
  // Routed before the cable is built, so the verbosity already holds for anything logged during
  // construction.
  RouteCableLibraryLog(request.verbose);
  // request.kind has to be the kind of the row this was called through, because the cable facts
  // are looked up by it: kGrayLink gives kLibraryGrayLink. A kind without a row would get the
  // first row's empty facts.
  return std::make_unique<ByteCableLink>(
      std::make_unique<LibraryCable>(RowOf(request.kind).cable, request.device, SystemUsbPaths(), request.usbPlace));
}

std::unique_ptr<Link> OpenDirectLink(const BackendChoice& request, std::string&) {
  RouteCalculatorLibraryLog(request.verbose);
  return std::make_unique<DirectLink>(IdentifyingUsbPort(SystemUsbPaths(), request.usbPlace));
}

std::unique_ptr<HandshakeLink> OpenVirtualCable(const BackendChoice& request, std::string& error) {
  auto registers = VirtualCableRegisters::Open(
      request.cablePath, error, request.cableAccessTime,
      request.sharedCable ? CableSharing::kShared : CableSharing::kOwnOnly);
  // A null result is passed on, so no HandshakeLink is ever built around missing registers.
  if (!registers) return nullptr;
  return std::make_unique<HandshakeLink>(std::move(registers));
}

// The demo is the one link whose calculator is ours to make: it plays the
// model asked for (a TI-92 when any will do).
std::unique_ptr<HandshakeLink> OpenDemo(const BackendChoice& request, std::string&) {
  DemoCalculator::Options options;
  if (request.model != CalculatorModel::kAuto) options.model = request.model;
  return DemoLink::Make(SampleScreens(), options, request.demoModel);
}

std::unique_ptr<Exchange> OpenDemoExchange(const BackendChoice& request) {
  // Takes the default from the same Options that OpenDemo uses, so with kAuto the exchange and the
  // demo's calculator agree on the model.
  const CalculatorModel model = request.model != CalculatorModel::kAuto ? request.model : DemoCalculator::Options{}.model;
  return std::make_unique<DemoExchange>(model, request.demoModel);
}

// CableHelp puts this in parentheses after the row's help: "the grey serial cable (DEVICE as
// /dev/ttyS0 or /dev/ttyUSB0)".
constexpr const char* kSerialDevice = "DEVICE as /dev/ttyS0 or /dev/ttyUSB0";

// The cables come in the order the help and the list of forms name them.
constexpr LinkRow kLinkRows[] = {
    {.kind = LinkKind::kHardware, .name = "lpt", .openPairs = OpenLegacyPorts},
    {.kind = LinkKind::kParport,
     .option = "--cable",
     .name = "parport",
     .device = LinkDevice::kRequired,
     .deviceForm = "/dev/parportN",
     .deviceNoun = "a device",
     .deviceExample = "/dev/parport0",
     .help = "a parallel port or card by its device",
     .manual = "a parallel port or card, through the kernel's ppdev node, for a port at an address "
               "other than the two legacy ones",
     .entry = "Parallel port",
     .open = OpenParport},
    {.kind = LinkKind::kSilverLink,
     .option = "--cable",
     .name = "silverlink",
     .whyNoDevice = "the cable is found on USB",
     .cable = {.libraryModel = kLibrarySilverLink, .name = "SilverLink", .usb = true},
     .help = "the USB link cable",
     .manual = "the USB link cable (USB id 0451:e001)",
     .entry = "SilverLink",
     .open = OpenByteCable},
    {.kind = LinkKind::kGrayLink,
     .option = "--cable",
     .name = "graylink",
     .device = LinkDevice::kRequired,
     .deviceForm = "DEVICE",
     .deviceNoun = "a device",
     .deviceExample = "/dev/ttyS0",
     .cable = {.libraryModel = kLibraryGrayLink, .name = "GrayLink", .usb = false},
     .help = "the grey serial cable",
     .helpNote = kSerialDevice,
     .manual = "the grey serial link cable on the serial port DEVICE, for example /dev/ttyS0, or "
               "/dev/ttyUSB0 for a USB-serial adapter",
     .entry = "Grey cable on",
     .open = OpenByteCable},
    {.kind = LinkKind::kBlackLink,
     .option = "--cable",
     .name = "blacklink",
     .device = LinkDevice::kRequired,
     .deviceForm = "DEVICE",
     .deviceNoun = "a device",
     .deviceExample = "/dev/ttyS0",
     .cable = {.libraryModel = kLibraryBlackLink, .name = "BlackLink", .usb = false},
     .help = "the black serial cable",
     .helpNote = kSerialDevice,
     .manual = "the black serial link cable, driven through the modem lines of the serial port DEVICE",
     .entry = "Black cable on",
     .open = OpenByteCable},
    {.kind = LinkKind::kDirectLink,
     .option = "--cable",
     .name = "directlink",
     .whyNoDevice = "the calculator is found on USB",
     .requestsOnly = true,
     .help = "a calculator's own USB port",
     .helpNote = "screen requests only",
     .manual = kDirectLinkManual,
     .open = OpenDirectLink},
    {.kind = LinkKind::kVirtualCable,
     .option = "--virtual-cable",
     .name = "virtual-cable",
     .device = LinkDevice::kRequired,
     .deviceForm = "FILE",
     .deviceNoun = "a file name",
     .pacedAccess = true,
     .openPairs = OpenVirtualCable},
    {.kind = LinkKind::kDemo, .option = "--demo", .name = "demo", .openPairs = OpenDemo, .openExchange = OpenDemoExchange},
};

}  // namespace

// The table is static, so the span and references into it stay valid for the whole run. A field a
// row leaves out keeps its default from LinkRow: the lpt row has a null option, which has to be
// tested before it is compared.
std::span<const LinkRow> LinkRows() { return kLinkRows; }

const LinkRow& RowOf(LinkKind kind) {
  for (const LinkRow& row : kLinkRows)
    if (row.kind == kind) return row;
  // Reached only by a kind without a row; the lpt row stands in, so the caller gets a valid
  // reference and no sign of the miss.
  return kLinkRows[0];
}

}  // namespace lumigrab
