#include "link/OpenPortBackend.h"

#include "device/DemoCalculator.h"
#include "device/SampleScreens.h"
#include "link/ByteCableBackend.h"
#include "link/CableLibraryLog.h"
#include "link/HardwarePortBackend.h"
#include "link/LibraryCable.h"
#include "link/PpdevBackend.h"
#include "link/VirtualCableBackend.h"

std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error) {
  error.clear();
  switch (choice.kind) {
    case BackendChoice::Kind::kHardware:
      return std::make_unique<HardwarePortBackend>();
    case BackendChoice::Kind::kDemo:
      return std::make_unique<DemoCalculator>(SampleScreens());
    case BackendChoice::Kind::kVirtualCable:
      return VirtualCableBackend::Open(choice.cablePath, error, choice.cableAccessTime);
    case BackendChoice::Kind::kParport:
      return std::make_unique<PpdevBackend>(PpdevPaths{}, choice.device);
    case BackendChoice::Kind::kByteCable:
      RouteCableLibraryLog(choice.verbose);
      return std::make_unique<ByteCableBackend>(
          std::make_unique<LibraryCable>(choice.byteCable, choice.device));
  }
  return nullptr;
}
