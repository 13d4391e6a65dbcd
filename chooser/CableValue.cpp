/*
 * Turns the text of a cable option into a backend choice: the part before the first colon picks a
 * row of a constant table, the rest is the device, and the choice is written only once that row's
 * device rule is met.
 */
#include "chooser/CableValue.h"

namespace {

struct Form {
  const char* name;
  BackendChoice::Kind kind;
  ByteCableModel model;
  bool takesDevice;
};

constexpr Form kForms[] = {
    {"parport", BackendChoice::Kind::kParport, ByteCableModel::kSilverLink, true},
    {"silverlink", BackendChoice::Kind::kByteCable, ByteCableModel::kSilverLink, false},
    {"graylink", BackendChoice::Kind::kByteCable, ByteCableModel::kGrayLink, true},
    {"blacklink", BackendChoice::Kind::kByteCable, ByteCableModel::kBlackLink, true},
};

}  // namespace

std::string ParseCableValue(const std::string& value, BackendChoice& choice) {
  const size_t colon = value.find(':');
  // Without a colon find gives npos, and substr then takes the whole value as the name.
  const std::string name = value.substr(0, colon);
  for (const Form& form : kForms) {
    if (name != form.name) continue;
    const bool hasDevice = colon != std::string::npos;
    const std::string device = hasDevice ? value.substr(colon + 1) : std::string();
    if (form.takesDevice && device.empty())
      return std::string("--cable ") + form.name + " needs a device, as in " + form.name +
             (form.kind == BackendChoice::Kind::kParport ? ":/dev/parport0" : ":/dev/ttyS0");
    // A bare colon is enough to be refused: "silverlink:" has a device, though an empty one.
    if (!form.takesDevice && hasDevice)
      return std::string("--cable ") + form.name + " takes no device (the cable is found on USB)";
    choice.kind = form.kind;
    choice.byteCable = form.model;
    choice.device = device;
    return {};
  }
  return "unknown cable '" + value + "' for --cable; use " + kCableForms;
}
