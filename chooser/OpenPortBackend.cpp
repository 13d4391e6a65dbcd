#include "chooser/OpenPortBackend.h"

#include "calculator/DemoCalculator.h"
#include "calculator/SampleScreens.h"
#include "link/cable/ByteCableBackend.h"
#include "link/cable/CableLibraryLog.h"
#include "link/parport/HardwarePortBackend.h"
#include "link/cable/LibraryCable.h"
#include "link/parport/PpdevBackend.h"
#include "link/virtual/VirtualCableBackend.h"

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
