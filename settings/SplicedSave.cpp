#include "settings/SplicedSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "files/InPlaceWrite.h"

namespace lumigrab {

namespace {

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

// Whether source's bytes [from, to) may hold anything but zeros: false only
// where the file system says they are a hole.
bool MayHoldData(int source, uint64_t from, uint64_t to) {
  const off_t data = ::lseek(source, static_cast<off_t>(from), SEEK_DATA);
  if (data < 0) return errno != ENXIO;
  return static_cast<uint64_t>(data) < to;
}

// Calls visit(begin, end) for source's bytes [from, to) a chunk at a time in
// the order a move by shift must take them: from the far end first when
// moving up, so that nothing is overwritten before it has been read. The
// room reserved and the bytes moved are worked out on the same chunks.
template <typename Visit>
bool ForEachChunk(uint64_t from, uint64_t to, int64_t shift, Visit visit) {
  if (shift > 0) {
    for (uint64_t end = to; end > from;) {
      const uint64_t begin = end - std::min<uint64_t>(kChunk, end - from);
      if (!visit(begin, end)) return false;
      end = begin;
    }
    return true;
  }
  for (uint64_t at = from; at < to;) {
    const uint64_t end = at + std::min<uint64_t>(kChunk, to - at);
    if (!visit(at, end)) return false;
    at = end;
  }
  return true;
}

uint64_t Shifted(uint64_t at, int64_t shift) { return static_cast<uint64_t>(static_cast<int64_t>(at) + shift); }

// Makes fd's bytes [from, to) read as zeros, writing only over the parts the
// file system holds as data: those have their blocks already, and a hole
// there stays one.
bool ClearStretch(int fd, uint64_t from, uint64_t to, char* buffer) {
  std::memset(buffer, 0, kChunk);
  for (uint64_t position = from; position < to;) {
    const off_t data = ::lseek(fd, static_cast<off_t>(position), SEEK_DATA);
    if (data < 0 && errno == ENXIO) return true;
    uint64_t dataBegin = position, dataEnd = to;
    if (data >= 0) {
      dataBegin = static_cast<uint64_t>(data);
      const off_t hole = ::lseek(fd, data, SEEK_HOLE);
      if (hole >= 0) dataEnd = std::min(to, static_cast<uint64_t>(hole));
    }
    if (dataBegin >= to) return true;
    for (uint64_t at = dataBegin; at < dataEnd;) {
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kChunk, dataEnd - at));
      if (!WriteAt(fd, buffer, count, at)) return false;
      at += count;
    }
    position = std::max(dataEnd, position + 1);
  }
  return true;
}

// Moves source's bytes [from, to) by shift within the same file (open for
// writing as dest). A chunk of zeros is not written: its new place is only
// cleared where it held data, so a hole moved by a few bytes takes no room.
bool MoveWithin(int source, uint64_t from, uint64_t to, int dest, int64_t shift, char* buffer) {
  if (shift == 0) return true;
  return ForEachChunk(from, to, shift, [&](uint64_t begin, uint64_t end) {
    const std::size_t count = static_cast<std::size_t>(end - begin);
    if (MayHoldData(source, begin, end)) {
      if (!ReadAt(source, buffer, count, begin)) return false;
      if (!AllZero(buffer, count)) return WriteAt(dest, buffer, count, Shifted(begin, shift));
    }
    return ClearStretch(dest, Shifted(begin, shift), Shifted(end, shift), buffer);
  });
}

// The old file with the splice applied, written as SaveFile asks.
class SplicedSource : public SaveSource {
 public:
  SplicedSource(int source, const struct stat& old, const FileSplice& splice, char* buffer)
      : source_(source), old_(old), splice_(splice), buffer_(buffer) {}

  uint64_t Size() const override { return OldSize() - (splice_.end - splice_.begin) + splice_.text.size(); }
  uint64_t UnchangedUpTo() const override { return splice_.begin; }
  std::optional<FileIdentity> Edits() const override {
    return FileIdentity{old_.st_dev, old_.st_ino};
  }

  // Only what changes or moves: the new text and the new places of the
  // chunks after it that hold data. A hole stays a hole, however large.
  bool ReserveInPlace(int fd) const override {
    const int64_t shift = Shift();
    uint64_t pendingBegin = splice_.begin, pendingEnd = splice_.begin + splice_.text.size();
    const auto reserve = [&](uint64_t begin, uint64_t end) {
      // Neighbouring stretches are claimed as one.
      if (begin == pendingEnd || end == pendingBegin) {
        pendingBegin = std::min(pendingBegin, begin);
        pendingEnd = std::max(pendingEnd, end);
        return true;
      }
      const bool ok = ReserveRoom(fd, pendingBegin, pendingEnd);
      pendingBegin = begin;
      pendingEnd = end;
      return ok;
    };
    const bool reserved =
        (shift == 0 || ForEachChunk(splice_.end, OldSize(), shift,
                                    [&](uint64_t begin, uint64_t end) {
                                      return !MayHoldData(source_, begin, end) ||
                                             reserve(Shifted(begin, shift), Shifted(end, shift));
                                    })) &&
        ReserveRoom(fd, pendingBegin, pendingEnd) &&
        // A longer file whose end is a hole is only made longer; that too
        // must be allowed (the file size limit) before anything changes.
        (Size() <= OldSize() || ::ftruncate(fd, static_cast<off_t>(Size())) == 0);
    if (!reserved) {
      const int error = errno;
      (void)!::ftruncate(fd, old_.st_size);
      errno = error;
    }
    return reserved;
  }

  bool WriteFresh(int fd) const override {
    return CopySparse(source_, 0, splice_.begin, fd, 0, buffer_) &&
           WriteAt(fd, splice_.text.data(), splice_.text.size(), splice_.begin) &&
           CopySparse(source_, splice_.end, OldSize(), fd, splice_.begin + splice_.text.size(),
                      buffer_) &&
           ::ftruncate(fd, static_cast<off_t>(Size())) == 0;
  }

  // Rewrites only what changes, from the splice onwards.
  bool RewriteInPlace(int fd) const override {
    return MoveWithin(source_, splice_.end, OldSize(), fd, Shift(), buffer_) &&
           WriteAt(fd, splice_.text.data(), splice_.text.size(), splice_.begin) &&
           (Size() == OldSize() || ::ftruncate(fd, static_cast<off_t>(Size())) == 0);
  }

 private:
  uint64_t OldSize() const { return static_cast<uint64_t>(old_.st_size); }
  // How far the bytes after the splice move.
  int64_t Shift() const {
    return static_cast<int64_t>(splice_.text.size()) - static_cast<int64_t>(splice_.end - splice_.begin);
  }

  int source_;
  const struct stat& old_;
  const FileSplice& splice_;
  char* buffer_;
};

}  // namespace

SaveResult SaveSplicedFile(const std::string& path, int source, const FileSplice& splice) {
  struct stat old {};
  if (::fstat(source, &old) != 0) return Failed(SaveFailure::kCannotCreate, errno);
  if (!S_ISREG(old.st_mode) || splice.begin > splice.end ||
      splice.end > static_cast<uint64_t>(old.st_size))
    return Failed(SaveFailure::kCannotCreate, EINVAL);
  // Had before the writer changes anything: short of even this much memory,
  // the save fails like any other.
  const Buffer buffer(new (std::nothrow) char[kChunk]);
  if (!buffer) return Failed(SaveFailure::kWriteFailed, ENOMEM);
  // A splice that changes nothing leaves the file alone, untouched even
  // where it could not be written.
  if (splice.end - splice.begin == splice.text.size() && splice.text.size() <= kChunk &&
      ReadAt(source, buffer.get(), splice.text.size(), splice.begin) &&
      std::memcmp(buffer.get(), splice.text.data(), splice.text.size()) == 0)
    return {};
  return SaveFile(path, SplicedSource(source, old, splice, buffer.get()));
}

}  // namespace lumigrab
