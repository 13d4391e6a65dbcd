#include "link/OpenPortBackend.h"

#include "device/DemoCalculator.h"
#include "device/SampleScreens.h"
#include "link/HardwarePortBackend.h"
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
  }
  return nullptr;
}
