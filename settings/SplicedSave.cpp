#include "settings/SplicedSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "files/FileDescriptor.h"
#include "files/TemporaryFile.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr std::size_t kChunk = std::size_t{1} << 16;

SaveResult Failed(SaveFailure failure, int error) { return {failure, error}; }

// The bytes a copy goes through, one chunk at a time.
using Buffer = std::unique_ptr<char[]>;

bool ReadAt(int fd, char* into, std::size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      errno = EIO;  // the old file shrank under us
      return false;
    }
    into += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

bool WriteAt(int fd, const char* from, std::size_t count, uint64_t offset) {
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

bool AllZero(const char* bytes, std::size_t count) {
  return count == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0);
}

// Copies source's bytes [from, to) to a fresh file at destination onwards.
// Holes, and chunks of zeros, are not written: the fresh file reads as zeros
// there already, and the file system need not store them.
bool CopySparse(int source, uint64_t from, uint64_t to, int dest, uint64_t destination,
                char* buffer) {
  uint64_t position = from;
  while (position < to) {
    uint64_t dataBegin = position;
    uint64_t dataEnd = to;
    const off_t data = ::lseek(source, static_cast<off_t>(position), SEEK_DATA);
    if (data < 0 && errno == ENXIO) return true;  // nothing but a hole up to the end
    if (data >= 0) {
      dataBegin = static_cast<uint64_t>(data);
      const off_t hole = ::lseek(source, data, SEEK_HOLE);
      if (hole >= 0) dataEnd = std::min(to, static_cast<uint64_t>(hole));
    }
    if (dataBegin >= to) return true;
    for (uint64_t at = dataBegin; at < dataEnd;) {
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kChunk, dataEnd - at));
      if (!ReadAt(source, buffer, count, at)) return false;
      if (!AllZero(buffer, count) && !WriteAt(dest, buffer, count, destination + (at - from)))
        return false;
      at += count;
    }
    position = std::max(dataEnd, position + 1);
  }
  return true;
}

// Moves source's bytes [from, to) by shift within the same file (open for
// writing as dest), from the far end first when moving up, so that nothing
// is overwritten before it has been read.
bool MoveWithin(int source, uint64_t from, uint64_t to, int dest, int64_t shift, char* buffer) {
  if (shift == 0) return true;
  const auto moveChunk = [&](uint64_t at, std::size_t count) {
    return ReadAt(source, buffer, count, at) &&
           WriteAt(dest, buffer, count, static_cast<uint64_t>(static_cast<int64_t>(at) + shift));
  };
  if (shift > 0) {
    for (uint64_t end = to; end > from;) {
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kChunk, end - from));
      end -= count;
      if (!moveChunk(end, count)) return false;
    }
    return true;
  }
  for (uint64_t at = from; at < to;) {
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kChunk, to - at));
    if (!moveChunk(at, count)) return false;
    at += count;
  }
  return true;
}

// The path the last component of path finally names, symbolic links followed.
bool FollowLinks(std::string& path, int& error) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
      error = errno;
      return false;
    }
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    path = (target.starts_with('/') || slash == std::string::npos)
               ? target
               : path.substr(0, slash + 1) + target;
  }
  error = ELOOP;
  return false;
}

bool HasAccessControlList(int fd) {
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
}

struct Job {
  int source;
  const struct stat& old;
  const FileSplice& splice;
  char* buffer;

  uint64_t Size() const { return static_cast<uint64_t>(old.st_size); }
  uint64_t NewSize() const { return Size() - (splice.end - splice.begin) + splice.text.size(); }
};

// The new content in a file beside the target, renamed over it. nullopt: the
// folder or the file does not allow it, and nothing has been changed.
std::optional<SaveResult> ReplaceThroughTemporary(const std::string& target, const Job& job) {
  const std::string folder = FolderOf(target);
  TemporaryFile temporary;
  if (!temporary.Open(folder, true, TemporaryKind::kUnnamedWherePossible)) return std::nullopt;
  const int fd = temporary.fd.Get();
  struct stat now {};
  const bool ownerKept = ::fstat(fd, &now) == 0 &&
                         ((now.st_uid == job.old.st_uid && now.st_gid == job.old.st_gid) ||
                          ::fchown(fd, job.old.st_uid, job.old.st_gid) == 0);
  if (!ownerKept || ::fchmod(fd, job.old.st_mode & 07777) != 0) {
    temporary.Discard();
    return std::nullopt;
  }

  const FileSplice& splice = job.splice;
  const bool written =
      CopySparse(job.source, 0, splice.begin, fd, 0, job.buffer) &&
      WriteAt(fd, splice.text.data(), splice.text.size(), splice.begin) &&
      CopySparse(job.source, splice.end, job.Size(), fd, splice.begin + splice.text.size(),
                 job.buffer) &&
      ::ftruncate(fd, static_cast<off_t>(job.NewSize())) == 0 && Flush(fd);
  if (!written) {
    const int error = errno;
    temporary.Discard();
    return Failed(SaveFailure::kWriteFailed, error);
  }
  if (!temporary.Name(folder, target, false)) return std::nullopt;
  if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
    temporary.Discard();
    return std::nullopt;
  }
  temporary.guard.reset();
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return SaveResult{};
}

// Rewrites only what changes, from the splice onwards, in the file itself.
SaveResult RewriteInPlace(int fd, const Job& job) {
  const FileSplice& splice = job.splice;
  const uint64_t size = job.Size();
  const uint64_t newSize = job.NewSize();
  // Space for everything to be rewritten first: on a full disk (or over the
  // size limit) the save stops here, with the old content untouched.
  if (newSize > splice.begin) {
    const int error = ::posix_fallocate(fd, static_cast<off_t>(splice.begin),
                                        static_cast<off_t>(newSize - splice.begin));
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) {
      if (newSize > size) (void)!::ftruncate(fd, static_cast<off_t>(size));
      return Failed(SaveFailure::kWriteFailed, error);
    }
  }
  const int64_t shift = static_cast<int64_t>(splice.text.size()) -
                        static_cast<int64_t>(splice.end - splice.begin);
  if (!MoveWithin(job.source, splice.end, size, fd, shift, job.buffer) ||
      !WriteAt(fd, splice.text.data(), splice.text.size(), splice.begin) ||
      (newSize < size && ::ftruncate(fd, static_cast<off_t>(newSize)) != 0) || !Flush(fd))
    return Failed(SaveFailure::kWriteFailed, errno);
  return {};
}

}  // namespace

SaveResult SaveSplicedFile(const std::string& path, int source, const FileSplice& splice) {
  std::string target = path;
  if (int error = 0; !FollowLinks(target, error)) return Failed(SaveFailure::kCannotCreate, error);

  struct stat old {};
  if (::fstat(source, &old) != 0) return Failed(SaveFailure::kCannotCreate, errno);
  if (!S_ISREG(old.st_mode) || splice.begin > splice.end ||
      splice.end > static_cast<uint64_t>(old.st_size))
    return Failed(SaveFailure::kCannotCreate, EINVAL);

  // Opening for writing asks the system whether we may, as a plain write would.
  FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
  if (file.Get() < 0) return Failed(SaveFailure::kCannotCreate, errno);
  // The change was worked out from the file we read; another one put there
  // since is not ours to overwrite with it.
  struct stat now {};
  if (::fstat(file.Get(), &now) != 0 || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
    return Failed(SaveFailure::kCannotCreate, ESTALE);

  // Short of even this much memory, the save fails like any other.
  const Buffer buffer(new (std::nothrow) char[kChunk]);
  if (!buffer) return Failed(SaveFailure::kWriteFailed, ENOMEM);
  const Job job{source, old, splice, buffer.get()};
  // Other hard links would keep the old content under their names, and a
  // rename would drop an access control list.
  if (old.st_nlink == 1 && !HasAccessControlList(file.Get())) {
    if (const std::optional<SaveResult> result = ReplaceThroughTemporary(target, job)) return *result;
  }
  SaveResult result = RewriteInPlace(file.Get(), job);
  if (!file.Close() && result.Ok()) result = Failed(SaveFailure::kWriteFailed, errno);
  return result;
}
