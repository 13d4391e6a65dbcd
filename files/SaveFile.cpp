#include "files/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "files/FileDescriptor.h"
#include "files/InPlaceWrite.h"
#include "files/TemporaryFile.h"

namespace lumigrab {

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

// The folder, opened to sync the rename into it. A folder we may not read
// (write and search only) is left unsynced, as it cannot be opened at all;
// but running out of descriptors or memory is a failure, found before
// anything has changed. false with errno set then.
bool OpenFolderToSync(const std::string& folder, FileDescriptor& directory) {
  directory.Reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Get() >= 0 || (errno != EMFILE && errno != ENFILE && errno != ENOMEM);
}

enum class Route { kDone, kInPlace, kAgain };

struct Outcome {
  Route route = Route::kInPlace;
  SaveResult result;
};

// Puts the new content at target through a temporary file and a rename. old is the
// file being replaced, or nullptr when there is none. kInPlace: the folder or
// the file does not allow it, and nothing has been changed.
Outcome ReplaceThroughTemporary(const std::string& target, const struct stat* old,
                                const SaveSource& source, TemporaryKind kind) {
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

  if (!source.WriteFresh(fd) || !Flush(fd) || !source.Keep(fd)) {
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
  // Taken before the rename: once the old file is gone, nothing may fail.
  FileDescriptor directory;
  if (!OpenFolderToSync(folder, directory)) {
    const int error = errno;
    temporary.Discard();
    return {Route::kDone, Failed(SaveFailure::kCannotCreate, error)};
  }
  if (!temporary.Name(folder, target, false)) return {};
  if (::rename(temporary.name.c_str(), target.c_str()) != 0) {
    temporary.Discard();
    return {};
  }
  temporary.guard.reset();
  // Makes the rename itself last; the content is already on disk. A folder
  // that cannot be synced does not undo the save: the file is in place.
  if (directory.Get() >= 0) ::fsync(directory.Get());
  return {Route::kDone, {}};
}

// A file that is not a regular one, for a save that may write only those.
int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

bool IsFile(const struct stat& info, const FileIdentity& file) {
  return info.st_dev == file.device && info.st_ino == file.inode;
}

// Opens target for writing. regularOnly: never waits for a pipe's reader
// (O_NONBLOCK) and refuses whatever is not a regular file, even one that
// took the name since it was looked at. edits: the file that must be the
// one opened.
SaveResult OpenForWriting(const std::string& target, int flags, bool regularOnly,
                          const std::optional<FileIdentity>& edits, FileDescriptor& fd) {
  fd.Reset(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags |
                                      (regularOnly ? O_NONBLOCK : 0),
                  0666));
  if (fd.Get() < 0) return Failed(SaveFailure::kCannotCreate, errno);
  if (!regularOnly && !edits) return {};
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Failed(SaveFailure::kCannotCreate, errno);
  // The change was worked out from the file the source read; another one
  // put there since is not ours to overwrite with it.
  if (edits && !IsFile(info, *edits)) return Failed(SaveFailure::kCannotCreate, ESTALE);
  if (!regularOnly) return {};
  if (!S_ISREG(info.st_mode)) return Failed(SaveFailure::kCannotCreate, NotRegularError(info.st_mode));
  ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
  return {};
}

// Writes the new content over what the open file holds, as a plain write
// does: a regular file gets the room for the change before any of it.
SaveResult Rewrite(FileDescriptor& fd, const SaveSource& source) {
  SaveResult result;
  struct stat info {};
  const bool regular = ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode);
  const bool written =
      regular ? source.Keep(fd.Get()) && source.ReserveInPlace(fd.Get()) &&
                    source.RewriteInPlace(fd.Get()) && Flush(fd.Get())
              : source.WriteFresh(fd.Get());
  if (!written) result = Failed(SaveFailure::kWriteFailed, errno);
  if (!fd.Close() && result.Ok()) result = Failed(SaveFailure::kWriteFailed, errno);
  return result;
}

SaveResult OpenAndRewrite(const std::string& target, int flags, bool regularOnly,
                          const SaveSource& source) {
  FileDescriptor fd;
  const SaveResult opened = OpenForWriting(target, flags, regularOnly, source.Edits(), fd);
  if (!opened.Ok()) return opened;
  return Rewrite(fd, source);
}

// Bytes held in memory, the usual new content.
class BytesSource : public SaveSource {
 public:
  explicit BytesSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool WriteFresh(int fd) const override { return WriteAll(fd, bytes_); }
  // Written over from the start and only then cut to length, so that the old
  // content is never given up before the new one has its room.
  bool RewriteInPlace(int fd) const override {
    return WriteAll(fd, bytes_) && ::ftruncate(fd, static_cast<off_t>(bytes_.size())) == 0;
  }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Bytes that keep a descriptor of the file they end up in.
class KeptBytesSource : public BytesSource {
 public:
  KeptBytesSource(const std::vector<uint8_t>& bytes, FileDescriptor& kept) : BytesSource(bytes), kept_(kept) {}
  bool Keep(int fd) const override {
    kept_.Reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    return kept_.Get() >= 0;
  }

 private:
  FileDescriptor& kept_;
};

}  // namespace

SaveResult SaveFile(const std::string& path, const SaveSource& source, TemporaryKind kind,
                    SaveTarget what) {
  const bool regularOnly = what == SaveTarget::kRegularFileOnly;
  const std::optional<FileIdentity> edits = source.Edits();
  std::string target = path;
  bool asItIs = false;
  if (int error = 0; !FollowLinks(target, asItIs, error))
    return Failed(SaveFailure::kCannotCreate, error);
  // A pipe or an unnamed file behind a link in /proc has no folder to put a
  // replacement in: it is written where it is.
  if (asItIs) return OpenAndRewrite(target, 0, regularOnly, source);

  for (int round = 0; round < kRounds; ++round) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
      if (errno != ENOENT || edits) return Failed(SaveFailure::kCannotCreate, errno);
      const Outcome outcome = ReplaceThroughTemporary(target, nullptr, source, kind);
      if (outcome.route == Route::kDone) return outcome.result;
      if (outcome.route == Route::kAgain) continue;
      return OpenAndRewrite(target, O_CREAT, regularOnly, source);
    }
    // Looked at before opening, so that a pipe put in the edited file's place
    // is never waited on.
    if (edits && !IsFile(old, *edits)) return Failed(SaveFailure::kCannotCreate, ESTALE);
    // Devices, pipes and the like are written to, not replaced; a folder
    // refuses the open.
    if (!S_ISREG(old.st_mode)) {
      if (regularOnly) return Failed(SaveFailure::kCannotCreate, NotRegularError(old.st_mode));
      return OpenAndRewrite(target, 0, false, source);
    }

    // Opening the file for writing asks the system whether we may, exactly
    // as a plain write would, without changing anything yet.
    FileDescriptor file;
    if (const SaveResult opened = OpenForWriting(target, 0, regularOnly, edits, file); !opened.Ok())
      return opened;
    // Other hard links would keep the old content under their names.
    if (old.st_nlink == 1 && !HasAccessControlList(file.Get())) {
      const Outcome outcome = ReplaceThroughTemporary(target, &old, source, kind);
      if (outcome.route == Route::kDone) return outcome.result;
      if (outcome.route == Route::kAgain) continue;
    }
    return Rewrite(file, source);
  }
  return Failed(SaveFailure::kCannotCreate, EEXIST);
}

SaveResult SaveFile(const std::string& path, const std::vector<uint8_t>& bytes,
                    TemporaryKind kind, SaveTarget what) {
  return SaveFile(path, BytesSource(bytes), kind, what);
}

SaveResult SaveNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string folder = FolderOf(path);
  TemporaryFile temporary;
  if (!temporary.Open(folder, false, TemporaryKind::kUnnamedWherePossible))
    return Failed(SaveFailure::kCannotCreate, errno);
  if (!WriteAll(temporary.fd.Get(), bytes) || !Flush(temporary.fd.Get())) {
    const int error = errno;
    temporary.Discard();
    return Failed(SaveFailure::kWriteFailed, error);
  }
  // A hard link, unlike a rename, never takes the place of a file there.
  const bool linked = temporary.name.empty()
                          ? temporary.Name(folder, path, true)
                          : ::link(temporary.name.c_str(), path.c_str()) == 0;
  const int error = errno;
  temporary.Discard();
  if (!linked) return Failed(SaveFailure::kCannotCreate, error);
  if (!temporary.fd.Close()) return Failed(SaveFailure::kWriteFailed, errno);
  return {};
}

SaveResult SaveAndKeepFile(const std::string& path, const std::vector<uint8_t>& bytes,
                           FileDescriptor& kept) {
  kept.Reset();
  SaveResult result = SaveFile(path, KeptBytesSource(bytes, kept), TemporaryKind::kUnnamedWherePossible,
                               SaveTarget::kRegularFileOnly);
  if (result.Ok() && kept.Get() < 0) result = Failed(SaveFailure::kWriteFailed, errno ? errno : EBADF);
  if (!result.Ok()) kept.Reset();
  return result;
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

}  // namespace lumigrab
