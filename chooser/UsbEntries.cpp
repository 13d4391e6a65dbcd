#include "chooser/UsbEntries.h"

#include "chooser/OpenLink.h"

namespace lumigrab {

namespace {

// What the settings keep before the number, the same for devices alike.
std::string Alike(LinkKind kind, const FoundUsbDevice& device) {
  return std::string(RowOf(kind).name) + " " + device.UsbId();
}

}  // namespace

UsbEntry UsbEntryOf(const FoundUsbDevice& device, int number) {
  UsbEntry entry;
  entry.kind = device.type == UsbLinkType::kCable ? LinkKind::kSilverLink : LinkKind::kDirectLink;
  const std::string suffix = number > 1 ? " #" + std::to_string(number) : std::string();
  // The cable is known by its own name; a calculator says it is on USB, as
  // the same model may also be on a cable.
  entry.text = device.type == UsbLinkType::kCable ? device.name + suffix : device.name + suffix + " (USB)";
  entry.remembered = Alike(entry.kind, device) + suffix;
  entry.place = device.Place();
  return entry;
}

bool AlikeEntries(const UsbEntry& a, const UsbEntry& b) {
  const auto base = [](const std::string& remembered) { return remembered.substr(0, remembered.find(" #")); };
  return base(a.remembered) == base(b.remembered);
}

std::unique_ptr<Link> OpenUsbEntry(const UsbEntry& entry, std::string& error) {
  BackendChoice choice;
  choice.kind = entry.kind;
  choice.usbPlace = entry.place;
  return OpenLink(choice, error);
}

}  // namespace lumigrab
