// The calculator library logs through GLib too, in domains of its own; like
// the cable library's, its chatter stays off the user's terminal unless
// asked for.
#pragma once

namespace lumigrab {

// Silences the calculator library's log and the cable library's under it, or,
// when verbose, leaves both on standard error. Call before the link opens.
void RouteCalculatorLibraryLog(bool verbose);

}  // namespace lumigrab
