#include "chooser/OpenLink.h"

namespace lumigrab {

std::unique_ptr<Link> OpenLink(const BackendChoice& choice, std::string& error) {
  error.clear();
  return RowOf(choice.kind).open(choice, error);
}

}  // namespace lumigrab
