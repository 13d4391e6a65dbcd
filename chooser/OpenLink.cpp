#include "chooser/OpenLink.h"

namespace lumigrab {

std::unique_ptr<Link> OpenLink(const BackendChoice& choice, std::string& error) {
  error.clear();
  const LinkRow& row = RowOf(choice.kind);
  if (row.openPairs) return row.openPairs(choice, error);
  return row.open(choice, error);
}

}  // namespace lumigrab
