// A window command that runs out of memory stops with a message rather than
// ending the program: it has changed nothing yet (every save writes whole or
// not at all), and the window goes on as it was.
#pragma once

#include <functional>
#include <new>

#include <QString>

namespace lumigrab {

// Runs command; when an allocation fails, says "Not enough memory to " +
// what through showError instead. true when command ran to its end.
template <typename Command>
bool RunWithinMemory(const std::function<void(const QString&)>& showError, const QString& what,
                     Command&& command) {
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
    if (showError) showError(QStringLiteral("Not enough memory to ") + what);
    return false;
  }
}

}  // namespace lumigrab
