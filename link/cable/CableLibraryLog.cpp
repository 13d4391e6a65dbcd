#include "link/cable/CableLibraryLog.h"

#include <glib.h>

#include <cstdlib>

namespace lumigrab {

namespace {

// The cable library's GLib log domain.
constexpr const char* kLogDomain = "ticables";

void Discard(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

void RouteCableLibraryLog(bool verbose) {
  if (verbose) return;
  g_log_set_handler(kLogDomain,
                    static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL |
                                                G_LOG_FLAG_RECURSION),
                    Discard, nullptr);
  // libusb prints its warnings itself; a level fixed in the environment wins
  // over the one the library asks for. A level the user set stays.
  setenv("LIBUSB_DEBUG", "0", 0);
}

}  // namespace lumigrab
