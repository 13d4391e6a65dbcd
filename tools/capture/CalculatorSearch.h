// How lumigrab-capture finds the calculator where the command line names no
// link and no port, as the window does: LPT1 where it can be opened,
// otherwise the first SilverLink or calculator found on USB that can serve
// the run (a calculator on its own USB port answers screen requests only).
#pragma once

#include <memory>
#include <ostream>

#include "chooser/PortEntries.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

// entries as they are where options name the link or the port, or LPT1
// opens; otherwise the entry of the first device on USB found that serves
// the run, which log is told of ("lumigrab-capture: using the TI-84 Plus CE
// (USB)"), opened. entries as they are, LPT1 chosen, when there is none.
std::unique_ptr<PortEntries> FindCalculator(const CaptureOptions& options, std::unique_ptr<PortEntries> entries,
                                            std::ostream& log);

}  // namespace lumigrab
