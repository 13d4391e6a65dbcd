#include "files/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "files/FileDescriptor.h"
#include "files/InPlaceWrite.h"
#include "files/TemporaryFile.h"

namespace {

// Symbolic links followed before giving up on a loop, as the kernel does.
constexpr int kMaxLinkHops = 40;
// Rounds of looking at the target again when it appears while we write.
constexpr int kRounds = 3;

SaveResult Failed(SaveFailure failure, int error) { return {failure, error}; }

// The path the last component of path finally names, symbolic links followed,
// so that the file behind a link is written instead of the link being
// replaced. A dangling link gives its (missing) target. asItIs: path is a
// link whose text names no path (/proc/self/fd/1 reading "pipe:[1234]", an
// unnamed or deleted file), to be opened as it is.
bool FollowLinks(std::string& path, bool& asItIs, int& error) {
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
    std::string next = (target.starts_with('/') || slash == std::string::npos)
                           ? target
                           : path.substr(0, slash + 1) + target;
    // The system follows such a link to a file its text does not name.
    struct stat through {}, named {};
    if (::stat(path.c_str(), &through) == 0 &&
        (::stat(next.c_str(), &named) != 0 || named.st_dev != through.st_dev ||
         named.st_ino != through.st_ino)) {
      asItIs = true;
      return true;
    }
    path = std::move(next);
  }
  error = ELOOP;
  return false;
}

// A rename would drop an access control list, so a file with one is rewritten in place.
bool HasAccessControlList(int fd) {
  return ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0;
}

enum class Route { kDone, kInPlace, kAgain };

struct Outcome {
  Route route = Route::kInPlace;
  SaveResult result;
};

// Puts bytes at target through a temporary file and a rename. old is the
// file being replaced, or nullptr when there is none. kInPlace: the folder or
// the file does not allow it, and nothing has been changed.
Outcome ReplaceThroughTemporary(const std::string& target, const struct stat* old,
                                const std::vector<uint8_t>& bytes, TemporaryKind kind) {
  const std::string folder = FolderOf(target);
  TemporaryFile temporary;
  if (!temporary.Open(folder, old != nullptr, kind)) return {};
  const int fd = temporary.fd.Get();

  if (old != nullptr) {
    // The replacement must be the user's file as before: same owner, group
    // and mode. Where we may not give it those, the old file is rewritten.
    struct stat now {};
    const bool ownerKept =
        ::fstat(fd, &now) == 0 && ((now.st_uid == old->st_uid && now.st_gid == old->st_gid) ||
                                   ::fchown(fd, old->st_uid, old->st_gid) == 0);
    if (!ownerKept || ::fchmod(fd, old->st_mode & 07777) != 0) {
      temporary.Discard();
      return {};
    }
  }

  if (!WriteAll(fd, bytes) || !Flush(fd)) {
    const int error = errno;
    temporary.Discard();
    return {Route::kDone, Failed(SaveFailure::kWriteFailed, error)};
  }

  if (old == nullptr && temporary.name.empty()) {
    // A new file: the unnamed one becomes it in one step, and no other name
    // is ever seen. Someone else creating it meanwhile means looking again.
    if (temporary.Name(folder, target, true)) return {Route::kDone, {}};
    return {errno == EEXIST ? Route::kAgain : Route::kInPlace, {}};
  }
  if (!temporary.Name(folder, target, false)) return {};
  if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
    temporary.Discard();
    return {};
  }
  temporary.guard.reset();
  // Makes the rename itself last; the content is already on disk.
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {Route::kDone, {}};
}

// A file that is not a regular one, for a save that may write only those.
int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

// Opens target for writing. regularOnly: never waits for a pipe's reader
// (O_NONBLOCK) and refuses whatever is not a regular file, even one that
// took the name since it was looked at.
SaveResult OpenForWriting(const std::string& target, int flags, bool regularOnly,
                          FileDescriptor& fd) {
  fd.Reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags |
                                      (regularOnly ? O_NONBLOCK : 0),
                  0666));
  if (fd.Get() < 0) return Failed(SaveFailure::kCannotCreate, errno);
  if (!regularOnly) return {};
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Failed(SaveFailure::kCannotCreate, errno);
  if (!S_ISREG(info.st_mode)) return Failed(SaveFailure::kCannotCreate, NotRegularError(info.st_mode));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return {};
}

// Writes bytes over what the open file holds, as a plain write does.
SaveResult Rewrite(FileDescriptor& fd, const std::vector<uint8_t>& bytes) {
  SaveResult result;
  if (!RewriteInPlace(fd.Get(), bytes)) result = Failed(SaveFailure::kWriteFailed, errno);
  if (!fd.Close() && result.Ok()) result = Failed(SaveFailure::kWriteFailed, errno);
  return result;
}

SaveResult OpenAndRewrite(const std::string& target, int flags, bool regularOnly,
                          const std::vector<uint8_t>& bytes) {
  FileDescriptor fd;
  if (const SaveResult opened = OpenForWriting(target, flags, regularOnly, fd); !opened.Ok())
    return opened;
  return Rewrite(fd, bytes);
}

}  // namespace

SaveResult SaveFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    TemporaryKind kind, SaveTarget what) {
  const bool regularOnly = what == SaveTarget::kRegularFileOnly;
  std::string target = path;
  bool asItIs = false;
  if (int error = 0; !FollowLinks(target, asItIs, error))
    return Failed(SaveFailure::kCannotCreate, error);
  // A pipe or an unnamed file behind a link in /proc has no folder to put a
  // replacement in: it is written where it is.
  if (asItIs) return OpenAndRewrite(target, 0, regularOnly, bytes);

  for (int round = 0; round < kRounds; ++round) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
      if (errno != ENOENT) return Failed(SaveFailure::kCannotCreate, errno);
      const Outcome outcome = ReplaceThroughTemporary(target, nullptr, bytes, kind);
      if (outcome.route == Route::kDone) return outcome.result;
      if (outcome.route == Route::kAgain) continue;
      return OpenAndRewrite(target, O_CREAT, regularOnly, bytes);
    }
    // Devices, pipes and the like are written to, not replaced; a folder
    // refuses the open.
    if (!S_ISREG(old.st_mode)) {
      if (regularOnly) return Failed(SaveFailure::kCannotCreate, NotRegularError(old.st_mode));
      return OpenAndRewrite(target, 0, false, bytes);
    }

    // Opening the file for writing asks the system whether we may, exactly
    // as a plain write would, without changing anything yet.
    FileDescriptor file;
    if (const SaveResult opened = OpenForWriting(target, 0, regularOnly, file); !opened.Ok())
      return opened;
    // Other hard links would keep the old content under their names.
    if (old.st_nlink == 1 && !HasAccessControlList(file.Get())) {
      const Outcome outcome = ReplaceThroughTemporary(target, &old, bytes, kind);
      if (outcome.route == Route::kDone) return outcome.result;
      if (outcome.route == Route::kAgain) continue;
    }
    return Rewrite(file, bytes);
  }
  return Failed(SaveFailure::kCannotCreate, EEXIST);
}

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  const SaveResult result = SaveFile(path, bytes);
  switch (result.failure) {
    case SaveFailure::kNone:
      return {};
    case SaveFailure::kCannotCreate:
      return "cannot create file " + path + ": " + std::strerror(result.error);
    case SaveFailure::kWriteFailed:
      return "writing " + path + " failed: " + std::strerror(result.error);
  }
  return {};
}
