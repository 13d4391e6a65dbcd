// The port list's entries for what is found on USB: the SilverLink and the
// calculators on their own USB port, each by the name its owner knows, the
// words that remember it in the settings, and its link, opened through the
// link table as --cable silverlink or --cable directlink opens it, on that
// entry's own device. Devices alike (two SilverLinks, two TI-84 Plus CEs)
// are told apart by their order: the second is "#2", and so on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chooser/LinkKinds.h"
#include "link/Link.h"
#include "link/direct/UsbDeviceNames.h"

namespace lumigrab {

struct UsbEntry {
  LinkKind kind = LinkKind::kDirectLink;  // kSilverLink or kDirectLink
  std::string text;                       // "TI-84 Plus CE (USB)", "SilverLink #2"
  // What the settings keep ("directlink 0451:e008", "directlink 0451:e008
  // #2"): the kind as --cable names it, the USB id and the number among
  // devices alike, which stay the same each time it is plugged in (its
  // place on the bus does not).
  std::string remembered;
  // The device it opens: where it is plugged in now.
  UsbPlace place;
};

// The entry of device, the `number`th of the devices alike listed (1 for
// the first, whose entry has no number, as before any second was listed).
// The list may leave the number out of the text where no other entry bears
// the same name; the words the settings keep always have it.
UsbEntry UsbEntryOf(const FoundUsbDevice& device, int number = 1);
// Whether the two entries are for devices alike (the same kind and USB id),
// which their numbers tell apart.
bool AlikeEntries(const UsbEntry& a, const UsbEntry& b);

// The entry's link, not yet opened.
std::unique_ptr<Link> OpenUsbEntry(const UsbEntry& entry, std::string& error);

// The SilverLinks and calculators on USB now, in the order libusb lists
// them, each entry numbered among devices alike; empty with error set where
// libusb cannot tell.
std::vector<UsbEntry> UsbEntriesPresent(std::string& error);

}  // namespace lumigrab
