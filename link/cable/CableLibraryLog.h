// The cable library logs through GLib (and libusb on its own); its chatter
// stays off the user's terminal unless asked for.
#pragma once

namespace lumigrab {

// Silences the cable library's log, or, when verbose, leaves it on standard
// error. Call before the first cable is opened.
void RouteCableLibraryLog(bool verbose);

}  // namespace lumigrab
