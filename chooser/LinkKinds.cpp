#include "chooser/LinkKinds.h"

#include "calculator/DemoCalculator.h"
#include "calculator/SampleScreens.h"
#include "chooser/OpenLink.h"
#include "link/HandshakeLink.h"
#include "link/cable/ByteCableLink.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/LibraryCable.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "link/direct/DirectLink.h"
#include "link/parport/HardwareRegisters.h"
#include "link/parport/PpdevRegisters.h"
#include "link/virtual/VirtualCableRegisters.h"

namespace {

std::unique_ptr<Link> OpenLegacyPorts(const BackendChoice&, std::string&) {
  return std::make_unique<HandshakeLink>(std::make_unique<HardwareRegisters>());
}

std::unique_ptr<Link> OpenParport(const BackendChoice& request, std::string&) {
  return std::make_unique<HandshakeLink>(std::make_unique<PpdevRegisters>(PpdevPaths{}, request.device));
}

template <ByteCableModel kModel>
std::unique_ptr<Link> OpenByteCable(const BackendChoice& request, std::string&) {
  RouteCableLibraryLog(request.verbose);
  return std::make_unique<ByteCableLink>(std::make_unique<LibraryCable>(kModel, request.device));
}

std::unique_ptr<Link> OpenDirectLink(const BackendChoice& request, std::string&) {
  RouteCalculatorLibraryLog(request.verbose);
  return std::make_unique<DirectLink>();
}

std::unique_ptr<Link> OpenVirtualCable(const BackendChoice& request, std::string& error) {
  auto registers = VirtualCableRegisters::Open(request.cablePath, error, request.cableAccessTime);
  if (!registers) return nullptr;
  return std::make_unique<HandshakeLink>(std::move(registers));
}

// The demo is the one link whose calculator is ours to make: it plays the
// model asked for (a TI-92 when any will do).
std::unique_ptr<Link> OpenDemo(const BackendChoice& request, std::string&) {
  DemoCalculator::Options options;
  if (request.model != CalculatorModel::kAuto) options.model = request.model;
  return std::make_unique<HandshakeLink>(std::make_unique<DemoCalculator>(SampleScreens(), options));
}

constexpr const char* kUsb = "the cable is found on USB";

// The cables come in the order the list of forms names them.
constexpr LinkRow kLinkRows[] = {
    {LinkKind::kHardware, nullptr, "lpt", LinkDevice::kNone, "", "", "", "", false, false, OpenLegacyPorts},
    {LinkKind::kParport, "--cable", "parport", LinkDevice::kRequired, "/dev/parportN", "a device",
     "/dev/parport0", "", false, false, OpenParport},
    {LinkKind::kSilverLink, "--cable", "silverlink", LinkDevice::kNone, "", "", "", kUsb, false, false,
     OpenByteCable<ByteCableModel::kSilverLink>},
    {LinkKind::kGrayLink, "--cable", "graylink", LinkDevice::kRequired, "DEVICE", "a device",
     "/dev/ttyS0", "", false, false, OpenByteCable<ByteCableModel::kGrayLink>},
    {LinkKind::kBlackLink, "--cable", "blacklink", LinkDevice::kRequired, "DEVICE", "a device",
     "/dev/ttyS0", "", false, false, OpenByteCable<ByteCableModel::kBlackLink>},
    {LinkKind::kDirectLink, "--cable", "directlink", LinkDevice::kNone, "", "", "",
     "the calculator is found on USB", false, true, OpenDirectLink},
    {LinkKind::kVirtualCable, "--virtual-cable", "virtual-cable", LinkDevice::kRequired, "FILE",
     "a file name", "", "", true, false, OpenVirtualCable},
    {LinkKind::kDemo, "--demo", "demo", LinkDevice::kNone, "", "", "", "", false, false, OpenDemo},
};

}  // namespace

std::span<const LinkRow> LinkRows() { return kLinkRows; }

const LinkRow& RowOf(LinkKind kind) {
  for (const LinkRow& row : kLinkRows)
    if (row.kind == kind) return row;
  return kLinkRows[0];
}
