#include "chooser/UsbEntries.h"

#include <algorithm>

#include "chooser/OpenLink.h"
#include "link/direct/UsbHotplug.h"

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

std::vector<UsbEntry> UsbEntriesPresent(std::string& error) {
  // The watch lists what is there as it starts, and is stopped at once.
  UsbHotplugWatcher watcher([](const FoundUsbDevice&, bool) {});
  std::vector<FoundUsbDevice> present;
  error = watcher.Start(present);
  std::vector<UsbEntry> entries;
  for (const FoundUsbDevice& device : present) {
    const UsbEntry first = UsbEntryOf(device);
    const auto alike = std::count_if(entries.begin(), entries.end(),
                                     [&](const UsbEntry& entry) { return AlikeEntries(entry, first); });
    entries.push_back(UsbEntryOf(device, static_cast<int>(alike) + 1));
  }
  return entries;
}

}  // namespace lumigrab
