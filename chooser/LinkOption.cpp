#include "chooser/LinkOption.h"

namespace {

constexpr const char* kCableOption = "--cable";

bool ChosenByCable(const LinkRow& row) {
  return row.option && std::string(row.option) == kCableOption;
}

}  // namespace

std::string CableForms() {
  std::string forms;
  std::string last;
  for (const LinkRow& row : LinkRows()) {
    if (!ChosenByCable(row)) continue;
    if (!last.empty()) forms += (forms.empty() ? "" : ", ") + last;
    last = row.name;
    if (row.device == LinkDevice::kRequired) last += std::string(":") + row.deviceForm;
  }
  return forms.empty() ? last : forms + " or " + last;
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
    request.device = device;
    return {};
  }
  return "unknown cable '" + value + "' for " + kCableOption + "; use " + CableForms();
}

std::string ChooseLink(const std::string& option, const std::string& value, BackendChoice& request) {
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
