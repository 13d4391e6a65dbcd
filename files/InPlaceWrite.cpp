#include "files/InPlaceWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Reserves the blocks for size bytes from the start of fd without changing
// its length or content: a full disk or a quota then fails here, before
// anything is written. A file system that cannot reserve ahead is written
// as before (and may still run out part-way).
bool ReserveRoom(int fd, std::size_t size) {
  if (size == 0) return true;
  for (;;) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
  }
}

}  // namespace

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

bool Flush(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

bool RewriteInPlace(int fd, const std::vector<uint8_t>& bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return WriteAll(fd, bytes);
  // Written over from the start and only then cut to length, so that the old
  // content is never given up before the new one has its room.
  return ReserveRoom(fd, bytes.size()) && WriteAll(fd, bytes) &&
         ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && Flush(fd);
}
