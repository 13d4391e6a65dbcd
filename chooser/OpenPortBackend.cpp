#include "chooser/OpenPortBackend.h"

std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error) {
  error.clear();
  return RowOf(choice.kind).open(choice, error);
}
