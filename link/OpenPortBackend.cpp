#include "link/OpenPortBackend.h"

#include "device/DemoCalculator.h"
#include "device/SampleScreens.h"
#include "link/DirectIoBackend.h"

std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error) {
  error.clear();
  switch (choice.kind) {
    case BackendChoice::Kind::kHardware:
      return std::make_unique<DirectIoBackend>();
    case BackendChoice::Kind::kDemo:
      return std::make_unique<DemoCalculator>(SampleScreens());
    case BackendChoice::Kind::kVirtualCable:
      error = "virtual cables are not supported yet";
      return nullptr;
  }
  return nullptr;
}
