/*
 * Picks the entry a run receives through: the first port if it is usable, otherwise the first
 * suitable USB device that opens.
 */
#include "tools/capture/CalculatorSearch.h"

#include <string>
#include <utility>

#include "chooser/UsbEntries.h"

namespace lumigrab {

std::unique_ptr<PortEntries> FindCalculator(const CaptureOptions& options, std::unique_ptr<PortEntries> entries,
                                            std::ostream& log) {
  if (options.portGiven || options.backend.kind != LinkKind::kHardware) return entries;
  entries->Choose(0);
  if (entries->Usable()) return entries;
  std::string error;
  for (const UsbEntry& entry : UsbEntriesPresent(error)) {
    // Without a screen request only a cable brings pictures.
    if (RowOf(entry.kind).requestsOnly && !options.requestScreen) continue;
    std::unique_ptr<Link> link = OpenUsbEntry(entry, error);
    // A device that does not open is passed over and its error dropped; if none opens, the caller
    // reports on LPT1 instead.
    if (!link) continue;
    log << "lumigrab-capture: using the " << entry.text << "\n";
    auto found = std::make_unique<PortEntries>(entry.text, std::move(link));
    found->Choose(0);
    return found;
  }
  return entries;
}

}  // namespace lumigrab
