#include "link/virtual/VirtualCable.h"

#include <fcntl.h>
#include <pwd.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "link/virtual/CableFileCreation.h"
#include "protocol/Lines.h"

namespace lumigrab {

namespace {

std::string Failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

std::string NotACable(const std::string& path) { return path + " is not a virtual cable file"; }

// When path is a symbolic link whose target does not exist (so that the
// cable can be neither opened nor created under that name), says so and where
// it points; empty otherwise.
std::string DanglingLinkNote(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return {};
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return " (a dangling symbolic link)";
  target.resize(static_cast<size_t>(length));
  return " (a dangling symbolic link to " + target + ")";
}

// Claims the end's byte for this open file description; empty when done.
std::string Claim(int fd, CableEnd end, const std::string& path) {
  if (end == CableEnd::kOnlooker) return {};
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(end == CableEnd::kPc ? kCableDataOffset : kCableHeldOffset);
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return {};
  if (errno == EAGAIN || errno == EACCES)
    return "the virtual cable " + path + " is already in use by another " +
           (end == CableEnd::kPc ? "PC" : "calculator");
  return Failure("cannot claim the virtual cable", path, errno);
}

long Futex(const void* word, int operation, uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

// Why a cable that is not shared on purpose may not be used: it belongs to
// another user, or its group or others may write it. Anyone who may open
// it can watch the handshake, take an end, or lock both ends out. Empty
// when it may be used.
std::string AccessProblem(const std::string& path, const struct stat& info) {
  const std::string remedy = "; give --shared-cable if it is shared on purpose";
  if (info.st_uid != geteuid()) {
    passwd entry {};
    passwd* owner = nullptr;
    std::vector<char> buffer(16384);
    getpwuid_r(info.st_uid, &entry, buffer.data(), buffer.size(), &owner);
    const std::string name =
        owner ? std::string(owner->pw_name) : "user " + std::to_string(info.st_uid);
    return "the virtual cable " + path + " belongs to another user (" + name + ")" + remedy;
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
  const char* who = (info.st_mode & S_IWOTH) == 0   ? "its group"
                    : (info.st_mode & S_IWGRP) == 0 ? "others"
                                                    : "its group and others";
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return "the virtual cable " + path + " may be written by " + who + " (mode " + mode + ")" + remedy;
}

}  // namespace

std::unique_ptr<VirtualCable> VirtualCable::Open(const std::string& path, CableEnd end,
                                                 std::string& error, CableSharing sharing) {
  error.clear();
  if (path.empty()) {
    error = "no virtual cable file given";
    return nullptr;
  }
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    error = PublishFreshCable(path);
    if (!error.empty()) return nullptr;
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  }
  if (fd < 0) {
    const int openError = errno;
    error = openError == EISDIR ? NotACable(path)
                                : Failure("cannot open the virtual cable", path, openError);
    if (openError == ENOENT) error += DanglingLinkNote(path);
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
  if (sharing == CableSharing::kOwnOnly) error = AccessProblem(path, info);
  if (error.empty()) error = Claim(fd, end, path);
  if (!error.empty()) {
    close(fd);
    return nullptr;
  }
  void* mapping = mmap(nullptr, kCableFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) {
    error = Failure("cannot map the virtual cable", path, errno);
    close(fd);
    return nullptr;
  }
  std::unique_ptr<VirtualCable> cable(
      new VirtualCable(path, static_cast<uint8_t*>(mapping), fd, end));
  if (!cable->guard_->Valid()) {
    error = "cannot open the virtual cable " + path + ": too many cables open";
    return nullptr;
  }
  // What a killed predecessor at this end held is let go, and its running
  // word too (stale by now anyway).
  cable->SayAsleep();
  if (end == CableEnd::kPc) cable->SetPcData(kCableIdleData);
  if (end == CableEnd::kCalculator && cable->CalculatorHeld() != 0) {
    cable->SetCalculatorHeld(0);
    cable->letGoOfHeldLines_ = true;
  }
  return cable;
}

VirtualCable::VirtualCable(std::string path, uint8_t* bytes, int fd, CableEnd end)
    : path_(std::move(path)),
      bytes_(bytes),
      fd_(fd),
      guard_(std::make_unique<VirtualCableGuard>(bytes, kCableFileSize, FreshCableContents().data())),
      end_(end) {}

VirtualCable::~VirtualCable() {
  SayAsleep();
  guard_.reset();  // before the pages go, so no later mapping there is taken for ours
  munmap(bytes_, kCableFileSize);
  close(fd_);  // and with it the claim
}

uint8_t VirtualCable::PcData() const {
  return std::atomic_ref<uint8_t>(bytes_[kCableDataOffset]).load();
}

void VirtualCable::SetPcData(uint8_t value) { Store(kCableDataOffset, value, kCableIdleData); }

uint8_t VirtualCable::CalculatorHeld() const {
  return std::atomic_ref<uint8_t>(bytes_[kCableHeldOffset]).load();
}

void VirtualCable::SetCalculatorHeld(uint8_t lines) { Store(kCableHeldOffset, lines, 0); }

void VirtualCable::Store(size_t offset, uint8_t value, uint8_t idle) {
  std::atomic_ref<uint8_t> byte(bytes_[offset]);
  byte.store(value);
  // The store itself may be what found the file gone; then it landed in
  // the stand-in bytes, which are to keep reading idle.
  if (guard_->Lost()) {
    byte.store(idle);
    return;
  }
  // An other end that says it is running is not asleep on the futex, and
  // will see the change without being woken: it writes 0 to its running word
  // before it sleeps, and the kernel compares the line word after that, so
  // either it sees our store or we see its 0 (both accesses are sequentially
  // consistent). That saves a system call on every step of a transfer.
  if (end_ != CableEnd::kOnlooker && RunningWordOf(Side::kOther).load() != 0) return;
  Wake();
}

CableWord VirtualCable::Word() const {
  // Byte by byte, as the format has it; the futex compares the word as these
  // four bytes lie in memory.
  uint8_t bytes[4];
  for (size_t i = 0; i < 4; ++i)
    bytes[i] = std::atomic_ref<uint8_t>(bytes_[kCableWordOffset + i]).load();
  CableWord word;
  word.pcData = bytes[kCableDataOffset - kCableWordOffset];
  word.held = bytes[kCableHeldOffset - kCableWordOffset];
  std::memcpy(&word.raw, bytes, sizeof word.raw);
  return word;
}

void VirtualCable::Wake() {
  const long woken = Futex(bytes_ + kCableWordOffset, FUTEX_WAKE, INT32_MAX, nullptr);
  if (woken > 0) ++wakings_;
  if (woken < 0 && errno == EFAULT) guard_->Touch();
}

void VirtualCable::WaitForChange(const CableWord& seen, std::chrono::nanoseconds timeout) const {
  if (timeout.count() <= 0) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec relative{.tv_sec = static_cast<time_t>(seconds.count()),
                          .tv_nsec = static_cast<long>((timeout - seconds).count())};
  // Asleep from here on: the other end, seeing it, sleeps too instead of
  // spinning for an answer that needs this end to be woken first.
  SayAsleep();
  // The kernel looks at the word again before sleeping, so a change made
  // since seen was read is never slept through.
  if (Futex(bytes_ + kCableWordOffset, FUTEX_WAIT, seen.raw, &relative) < 0 && errno == EFAULT)
    guard_->Touch();
}

LineLevels CableWord::Lines() const { return LevelsOf(pcData, held); }

LineLevels VirtualCable::Lines() const {
  CableWord word;
  word.pcData = PcData();
  word.held = CalculatorHeld();
  return word.Lines();
}

uint16_t VirtualCable::StatusWord() const {
  const LineLevels lines = Lines();
  return lumigrab::StatusWord(lines.aHigh, lines.bHigh);
}

bool VirtualCable::OtherEndAttached() const {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(end_ == CableEnd::kPc ? kCableHeldOffset : kCableDataOffset);
  lock.l_len = 1;
  // Only another open file description's claim is reported: ours never is.
  if (fcntl(fd_, F_OFD_GETLK, &lock) != 0) return true;  // cannot tell: assume it is there
  return lock.l_type != F_UNLCK;
}

std::string VirtualCable::LostText() const { return "the virtual cable " + path_ + " was truncated"; }

}  // namespace lumigrab
