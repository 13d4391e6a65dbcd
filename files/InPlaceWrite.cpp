#include "files/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {

namespace {

// Hands count bytes to writeSome (which writes some of them, given where
// they start, how many are left and how many are already written) until all
// are written. A write of nothing is taken for a full disk.
template <typename WriteSome>
bool WriteEvery(const void* bytes, std::size_t count, WriteSome writeSome) {
  const char* next = static_cast<const char*>(bytes);
  for (std::size_t done = 0; done < count;) {
    const ssize_t written = writeSome(next + done, count - done, done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  return WriteEvery(bytes.data(), bytes.size(), [fd](const char* from, std::size_t left, std::size_t) {
    return ::write(fd, from, left);
  });
}

bool WriteAt(int fd, const void* bytes, std::size_t count, uint64_t offset) {
  return WriteEvery(bytes, count, [fd, offset](const char* from, std::size_t left, std::size_t done) {
    return ::pwrite(fd, from, left, static_cast<off_t>(offset + done));
  });
}

bool Flush(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

bool ReserveRoom(int fd, uint64_t from, uint64_t to) {
  if (to <= from) return true;
  struct stat before {};
  if (::fstat(fd, &before) != 0) return false;
  // Growing the file here (rather than keeping its size) also puts a new
  // length past the file size limit to the test before anything is written.
  const int error =
      ::posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(to - from));
  if (error == 0 || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL) return true;
  if (to > static_cast<uint64_t>(before.st_size)) (void)!::ftruncate(fd, before.st_size);
  errno = error;
  return false;
}

}  // namespace lumigrab
