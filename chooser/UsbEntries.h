// The port list's entries for what is found on USB: the SilverLink and the
// calculators on their own USB port, each by the name its owner knows, the
// words that remember it in the settings, and its link, opened through the
// link table as --cable silverlink or --cable directlink opens it.
#pragma once

#include <memory>
#include <string>

#include "chooser/LinkKinds.h"
#include "link/Link.h"
#include "link/direct/UsbDeviceNames.h"

namespace lumigrab {

struct UsbEntry {
  LinkKind kind = LinkKind::kDirectLink;  // kSilverLink or kDirectLink
  std::string text;                       // "TI-84 Plus CE (USB)", "SilverLink"
  // What the settings keep ("directlink 0451:e008"): the kind as --cable
  // names it and the USB id, which stay the same each time it is plugged in.
  std::string remembered;
};

UsbEntry UsbEntryOf(const FoundUsbDevice& device);

// The entry's link, not yet opened on any entry.
std::unique_ptr<Link> OpenUsbEntry(const UsbEntry& entry, std::string& error);

}  // namespace lumigrab
