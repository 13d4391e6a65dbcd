#include "link/virtual/CableFileCreation.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumigrab {

namespace {

std::string Failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::array<uint8_t, kCableFileSize> FreshCableContents() {
  std::array<uint8_t, kCableFileSize> contents{};
  std::memcpy(contents.data(), kCableMagic, 8);
  contents[kCableDataOffset] = kCableIdleData;
  return contents;
}

std::string PublishFreshCable(const std::string& path) {
  const std::array<uint8_t, kCableFileSize> contents = FreshCableContents();

  static std::atomic<unsigned> serial{0};
  const std::string temporary =
      path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  // For its maker alone, whatever the umask lets through: an end refuses a
  // cable others may write unless it is shared on purpose.
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Failure("cannot create the virtual cable", path, errno);
  const bool written = WriteAll(fd, contents.data(), contents.size());
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    unlink(temporary.c_str());
    return Failure("cannot write the virtual cable", path, written ? errno : writeError);
  }

  int error = 0;
  if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    // Some file systems have no hard links; an exclusive rename does the same.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0 &&
        errno != EEXIST)
      error = errno;
  }
  unlink(temporary.c_str());
  return error == 0 ? std::string() : Failure("cannot create the virtual cable", path, error);
}

}  // namespace lumigrab
