// What both tools do first: their process made safe to write from.
#pragma once

namespace lumigrab {

// Opens /dev/null onto any closed descriptor 0-2 before anything else opens
// a file, and ignores SIGPIPE: a reader that has gone away (as "| head -c 10"
// does) makes the next write fail with EPIPE, which the tool reports and ends
// on with its own status, rather than end it by a signal half-way.
// Says what was found closed.
struct ToolProcessStart {
  // Descriptor 1 was closed when the tool started: /dev/null stands in for
  // it now, and a picture meant for standard output would be lost there.
  bool standardOutputClosed = false;
};
ToolProcessStart PrepareToolProcess();

}  // namespace lumigrab
