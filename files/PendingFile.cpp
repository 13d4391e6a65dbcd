#include "files/PendingFile.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <mutex>

namespace lumigrab {

namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kSignalCount = std::size(kSignals);

// Read by the handler, so fixed storage and a flag it can test safely.
char gPendingPath[PATH_MAX];
volatile sig_atomic_t gHasPendingPath = 0;

struct sigaction gPrevious[kSignalCount];
bool gInstalled[kSignalCount];

std::mutex& GuardMutex() {
  static std::mutex mutex;
  return mutex;
}

void RemovePendingAndGoOn(int signal) {
  if (gHasPendingPath) {
    ::unlink(gPendingPath);
    gHasPendingPath = 0;
  }
  // Only signals whose action was the default get here: restore it and raise
  // the signal again, which (blocked while this handler runs) ends the
  // process as it would have ended without us once the handler returns.
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

PendingFileGuard::PendingFileGuard(const std::string& path) {
  GuardMutex().lock();
  // A name too long for the handler's copy is not guarded at all: a cut-off
  // copy could name some other file.
  const bool fits = path.size() < sizeof gPendingPath;
  if (fits) {
    std::memcpy(gPendingPath, path.data(), path.size());
    gPendingPath[path.size()] = '\0';
  }

  struct sigaction action {};
  action.sa_handler = RemovePendingAndGoOn;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    gInstalled[i] = false;
    if (::sigaction(kSignals[i], nullptr, &gPrevious[i]) != 0) continue;
    const bool isDefault =
        !(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_DFL;
    if (isDefault) gInstalled[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
  gHasPendingPath = fits ? 1 : 0;
}

PendingFileGuard::~PendingFileGuard() {
  gHasPendingPath = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (gInstalled[i]) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
  GuardMutex().unlock();
}

}  // namespace lumigrab
