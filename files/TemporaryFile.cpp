#include "files/TemporaryFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace lumigrab {

namespace {

// Temporary names tried before giving up on ones taken by others.
constexpr int kNameAttempts = 100;

// A short name of our own in folder: short, so that any name the folder
// accepts for the target still leaves room for it.
std::string TemporaryNameIn(const std::string& folder) {
  uint64_t random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) {
    static unsigned counter = 0;
    random = (static_cast<uint64_t>(::getpid()) << 20) ^ ++counter;
  }
  char name[32];
  std::snprintf(name, sizeof name, ".lumigrab-%012llx",
                static_cast<unsigned long long>(random & 0xFFFFFFFFFFFFull));
  return folder + "/" + name;
}

// Unnamed files can be given a name through /proc/self/fd without privileges.
bool CanNameUnnamedFiles() {
  static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
  return usable;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool TemporaryFile::Open(const std::string& folder, bool replacing, TemporaryKind kind) {
  if (kind == TemporaryKind::kUnnamedWherePossible && CanNameUnnamedFiles()) {
    fd.Reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (fd.Get() >= 0) return true;
  }
  // A replacement is opened for us alone; its mode is set from the old file.
  const mode_t mode = replacing ? 0600 : 0666;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = TemporaryNameIn(folder);
    guard.emplace(name);
    fd.Reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.Get() >= 0) return true;
    const int error = errno;
    guard.reset();
    name.clear();
    if (error != EEXIST) return false;
  }
  return false;
}

bool TemporaryFile::Name(const std::string& folder, const std::string& target, bool exclusive) {
  if (!name.empty()) return true;
  const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
  if (exclusive) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string candidate = TemporaryNameIn(folder);
    guard.emplace(candidate);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = std::move(candidate);
      return true;
    }
    const int error = errno;
    guard.reset();
    if (error != EEXIST) {
      errno = error;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

void TemporaryFile::Discard() {
  if (!name.empty()) ::unlink(name.c_str());
  name.clear();
  guard.reset();
}

}  // namespace lumigrab
