// SIGINT and SIGTERM taken as a request to stop: a tool that must end its
// work cleanly (a recording closed as a valid file) looks at the request
// between steps instead of being ended half-way through a write.
#pragma once

namespace lumigrab {

// From now on SIGINT and SIGTERM only set the request; a second signal of
// either kind is taken the same way.
void CatchStopSignals();

// Whether a stop signal has arrived since CatchStopSignals.
bool StopRequested();

}  // namespace lumigrab
