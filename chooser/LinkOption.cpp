/*
 * Matches options against the link table and words its cables for help and error texts. The two
 * parsing functions write to the request only after the matched row's device rule has passed, and
 * ChooseLink hands a --cable value on to ParseCableValue.
 */
#include "chooser/LinkOption.h"

namespace lumigrab {

namespace {

constexpr const char* kCableOption = "--cable";

// "a, b or c": the cable rows, each as entry shows it.
template <class Entry>
std::string CableList(Entry entry) {
  std::string list;
  std::string last;
  for (const LinkRow& row : LinkRows()) {
    if (!ChosenByCable(row)) continue;
    // The newest entry is held back in last until another follows, so the final one can be joined
    // with "or". For a, b and c, list becomes "a", then "a, b", while last ends as "c". A single
    // row gives "a" alone.
    if (!last.empty()) list += (list.empty() ? "" : ", ") + last;
    last = entry(row);
  }
  return list.empty() ? last : list + " or " + last;
}

}  // namespace

// The null test comes first because the lpt row has no option, and a std::string must not be made
// from a null pointer.
bool ChosenByCable(const LinkRow& row) { return row.option && std::string(row.option) == kCableOption; }

std::string CableForm(const LinkRow& row) {
  if (row.device == LinkDevice::kNone) return row.name;
  return std::string(row.name) + ":" + row.deviceForm;
}

std::string CableHelp(const LinkRow& row) {
  const std::string note = row.helpNote;
  return row.help + (note.empty() ? "" : " (" + note + ")");
}

std::string CableForms() { return CableList(CableForm); }

std::string CableChoices() {
  return CableList([](const LinkRow& row) {
    const std::string note = row.helpNote;
    return CableForm(row) + " (" + row.help + (note.empty() ? "" : "; " + note) + ")";
  });
}

std::string ParseCableValue(const std::string& value, BackendChoice& request) {
  const size_t colon = value.find(':');
  const std::string name = value.substr(0, colon);
  for (const LinkRow& row : LinkRows()) {
    if (!ChosenByCable(row) || name != row.name) continue;
    const bool hasDevice = colon != std::string::npos;
    const std::string device = hasDevice ? value.substr(colon + 1) : std::string();
    const std::string named = std::string(kCableOption) + " " + row.name;
    if (row.device == LinkDevice::kRequired && device.empty())
      return named + " needs " + row.deviceNoun + ", as in " + row.name + ":" + row.deviceExample;
    if (row.device == LinkDevice::kNone && hasDevice)
      return named + " takes no device (" + row.whyNoDevice + ")";
    request.kind = row.kind;
    // Assigned even when empty, so silverlink after an earlier graylink:/dev/ttyS0 drops the old
    // device.
    request.device = device;
    return {};
  }
  return "unknown cable '" + value + "' for " + kCableOption + "; use " + CableForms();
}

std::string ChooseLink(const std::string& option, const std::string& value, BackendChoice& request) {
  // Has to come before the loop: several rows share --cable, and the loop would stop at the first
  // of them, parport, whatever cable the value names.
  if (option == kCableOption) return ParseCableValue(value, request);
  for (const LinkRow& row : LinkRows()) {
    if (!row.option || option != row.option) continue;
    if (row.device == LinkDevice::kRequired && value.empty())
      return option + " needs " + row.deviceNoun;
    if (row.device == LinkDevice::kNone && !value.empty()) return option + " takes no value";
    request.kind = row.kind;
    // The virtual cable's file has a place of its own beside the devices.
    (row.kind == LinkKind::kVirtualCable ? request.cablePath : request.device) = value;
    return {};
  }
  return "no link is chosen by " + option;
}

}  // namespace lumigrab
