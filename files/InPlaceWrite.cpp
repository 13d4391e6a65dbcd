#include "files/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  const uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

bool WriteAt(int fd, const void* bytes, std::size_t count, uint64_t offset) {
  const char* from = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t written = ::pwrite(fd, from, count, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    from += written;
    offset += static_cast<uint64_t>(written);
    count -= static_cast<std::size_t>(written);
  }
  return true;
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
