#include "link/VirtualCable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/Port.h"

namespace {

std::string Failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

std::string NotACable(const std::string& path) { return path + " is not a virtual cable file"; }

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

// Creates a fresh cable file at path without anyone ever seeing it half
// written: the bytes go to a temporary name first, which is then published
// under path only if path is still free. Losing that race to the other end is
// fine: its file is just as good. Empty on success.
std::string Publish(const std::string& path) {
  std::array<uint8_t, kCableFileSize> contents{};
  std::memcpy(contents.data(), kCableMagic, 8);
  contents[kCableDataOffset] = kCableIdleData;

  static std::atomic<unsigned> serial{0};
  const std::string temporary =
      path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

}  // namespace

std::unique_ptr<VirtualCable> VirtualCable::Open(const std::string& path, std::string& error) {
  error.clear();
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    error = Publish(path);
    if (!error.empty()) return nullptr;
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (fd < 0) {
    error = errno == EISDIR ? NotACable(path) : Failure("cannot open the virtual cable", path, errno);
    return nullptr;
  }

  struct stat info {};
  char magic[8] = {};
  const bool valid = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     info.st_size == static_cast<off_t>(kCableFileSize) &&
                     pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
                     std::memcmp(magic, kCableMagic, sizeof magic) == 0;
  if (!valid) {
    close(fd);
    error = NotACable(path);
    return nullptr;
  }
  void* mapping = mmap(nullptr, kCableFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int mapError = errno;
  close(fd);  // the mapping keeps the file
  if (mapping == MAP_FAILED) {
    error = Failure("cannot map the virtual cable", path, mapError);
    return nullptr;
  }
  return std::unique_ptr<VirtualCable>(new VirtualCable(path, static_cast<uint8_t*>(mapping)));
}

VirtualCable::~VirtualCable() { munmap(bytes_, kCableFileSize); }

uint8_t VirtualCable::PcData() const {
  return std::atomic_ref<uint8_t>(bytes_[kCableDataOffset]).load();
}

void VirtualCable::SetPcData(uint8_t value) {
  std::atomic_ref<uint8_t>(bytes_[kCableDataOffset]).store(value);
}

uint8_t VirtualCable::DeviceHeld() const {
  return std::atomic_ref<uint8_t>(bytes_[kCableHeldOffset]).load();
}

void VirtualCable::SetDeviceHeld(uint8_t lines) {
  std::atomic_ref<uint8_t>(bytes_[kCableHeldOffset]).store(lines);
}

CableLines VirtualCable::Lines() const {
  const uint8_t data = PcData();
  const uint8_t held = DeviceHeld();
  return {.aHigh = (data & 0x02) != 0 && (held & kCableHoldA) == 0,
          .bHigh = (data & 0x01) != 0 && (held & kCableHoldB) == 0};
}

uint16_t VirtualCable::StatusWord() const {
  const CableLines lines = Lines();
  return ::StatusWord(lines.aHigh, lines.bHigh);
}
