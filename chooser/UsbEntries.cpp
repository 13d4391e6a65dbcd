#include "chooser/UsbEntries.h"

#include "chooser/OpenLink.h"

namespace lumigrab {

UsbEntry UsbEntryOf(const FoundUsbDevice& device) {
  UsbEntry entry;
  entry.kind = device.type == UsbLinkType::kCable ? LinkKind::kSilverLink : LinkKind::kDirectLink;
  // The cable is known by its own name; a calculator says it is on USB, as
  // the same model may also be on a cable.
  entry.text = device.type == UsbLinkType::kCable ? device.name : device.name + " (USB)";
  entry.remembered = std::string(RowOf(entry.kind).name) + " " + device.UsbId();
  return entry;
}

std::unique_ptr<Link> OpenUsbEntry(const UsbEntry& entry, std::string& error) {
  BackendChoice choice;
  choice.kind = entry.kind;
  return OpenLink(choice, error);
}

}  // namespace lumigrab
