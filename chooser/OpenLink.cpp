#include "chooser/OpenLink.h"

std::unique_ptr<Link> OpenLink(const BackendChoice& choice, std::string& error) {
  error.clear();
  return RowOf(choice.kind).open(choice, error);
}
