#include "link/direct/CalculatorLibraryLog.h"

#include <glib.h>

#include "link/cable/CableLibraryLog.h"

namespace lumigrab {

namespace {

// The calculator library's GLib log domains: its own and those of the file
// and character-set libraries it brings along.
constexpr const char* kLogDomains[] = {"ticalcs", "tifiles", "ticonv"};

void Discard(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

void RouteCalculatorLibraryLog(bool verbose) {
  RouteCableLibraryLog(verbose);
  if (verbose) return;
  for (const char* domain : kLogDomains)
    g_log_set_handler(domain,
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                      Discard, nullptr);
}

}  // namespace lumigrab
