#include "image/GifFrameFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/InPlaceWrite.h"
#include "files/SaveFile.h"

namespace lumigrab {

namespace {

std::string CannotWrite(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace

std::string GifFrameFile::NotRegular(const std::string& path) {
  return "cannot record into " + path + ": not a regular file";
}

std::string GifFrameFile::Place(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> whole = bytes;
  whole.push_back(kTrailer);
  // The descriptor the save kept is the one the frames go on into: asking
  // for another once the file has taken the old one's place could fail
  // (no descriptor left) with the old recording already gone.
  const SaveResult saved = SaveAndKeepFile(path_, whole, file_);
  if (!saved.Ok()) {
    const bool notRegular =
        saved.failure == SaveFailure::kCannotCreate && (saved.error == EISDIR || saved.error == EINVAL);
    return notRegular ? NotRegular(path_) : CannotWrite(path_, saved.error);
  }
  placed_ = true;
  trailerAt_ = static_cast<off_t>(whole.size()) - 1;
  return {};
}

std::string GifFrameFile::Append(const std::vector<uint8_t>& bytes) {
  if (!placed_) return Place(bytes);
  const int fd = file_.Get();
  const off_t length = static_cast<off_t>(bytes.size());
  if (length == 0) return {};
  // A file system that cannot reserve still takes the writes; only a
  // reservation refused for want of room or rights stops the frame.
  const int reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, trailerAt_, length + 1) == 0 ? 0 : errno;
  if (reserved != 0 && reserved != EOPNOTSUPP && reserved != ENOSYS && reserved != EINVAL)
    return CannotWrite(path_, reserved);
  const bool written = WriteAt(fd, bytes.data() + 1, bytes.size() - 1, trailerAt_ + 1) &&
                       WriteAt(fd, &kTrailer, 1, trailerAt_ + length) &&
                       WriteAt(fd, bytes.data(), 1, trailerAt_);
  if (!written) {
    const int error = errno;
    (void)!::ftruncate(fd, trailerAt_ + 1);
    return CannotWrite(path_, error);
  }
  trailerAt_ += length;
  return {};
}

std::string GifFrameFile::Close() {
  if (file_.Get() < 0 || file_.Close()) return {};
  return CannotWrite(path_, errno);
}

}  // namespace lumigrab
