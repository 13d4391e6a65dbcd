#include "chooser/PortEntries.h"

#include <utility>

namespace lumigrab {

namespace {

constexpr const char* kPairNames[] = {"LPT1", "LPT2"};

// The one entry's name for a link that is not a register pair: the row's
// words, and the device where the kind takes one.
std::string EntryName(const BackendChoice& choice) {
  const LinkRow& row = RowOf(choice.kind);
  const std::string entry = row.entry;
  if (entry.empty() || choice.device.empty()) return entry;
  return entry + " " + choice.device;
}

}  // namespace

PortEntries::PortEntries(std::unique_ptr<HandshakeLink> link) : pairs_(link.get()) { link_ = std::move(link); }

PortEntries::PortEntries(std::string name, std::unique_ptr<Link> link)
    : link_(std::move(link)), name_(std::move(name)) {}

std::vector<std::string> PortEntries::Names() const {
  if (pairs_) return {kPairNames[0], kPairNames[1]};
  return {name_.empty() ? link_->Name() : name_};
}

void PortEntries::Choose(int index) {
  if (index < 0 || index >= static_cast<int>(Names().size())) return;
  chosen_ = index;
  if (pairs_) {
    pairs_->SelectPort(index);
  } else {
    link_->Open();
  }
}

std::string PortEntries::ChosenName() const {
  if (chosen_ < 0) return {};
  return Names()[static_cast<size_t>(chosen_)];
}

std::string PortEntries::NoAccessText() const {
  return chosen_ < 0 ? std::string() : lumigrab::NoAccessText(ChosenName(), *link_);
}

std::string PortEntries::Description() const {
  if (chosen_ < 0) return {};
  return pairs_ ? LinkDescription(ChosenName(), *link_) : UsingDescription(*link_);
}

std::string NoAccessText(const std::string& name, const Link& link) {
  if (link.Problem().empty()) return {};
  return "No access to " + name + ": " + link.Problem();
}

std::string LinkDescription(const std::string& name, const Link& link) {
  if (!link.IsOpen()) return {};
  const std::string what = link.Describe();
  return what.empty() ? std::string() : name + " is " + what;
}

std::string UsingDescription(const Link& link) {
  if (!link.IsOpen()) return {};
  const std::string what = link.Describe();
  return what.empty() ? std::string() : "Using " + what;
}

std::unique_ptr<PortEntries> OpenPortEntries(const BackendChoice& choice, std::string& error) {
  error.clear();
  const LinkRow& row = RowOf(choice.kind);
  std::unique_ptr<PortEntries> entries;
  if (row.openPairs) {
    std::unique_ptr<HandshakeLink> link = row.openPairs(choice, error);
    if (link) entries = std::make_unique<PortEntries>(std::move(link));
  } else if (std::unique_ptr<Link> link = row.open(choice, error)) {
    entries = std::make_unique<PortEntries>(EntryName(choice), std::move(link));
  }
  if (entries && row.openExchange) entries->SetExchange(row.openExchange(choice));
  return entries;
}

}  // namespace lumigrab
