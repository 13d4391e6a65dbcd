#include "image/GifRecorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/Enlargement.h"
#include "image/GifPalette.h"
#include "image/PictureRegion.h"

namespace lumigrab {

namespace {

// A frame's delay is a 16-bit count of hundredths; a picture shown longer
// than that is continued by further frames (see WriteContinuation).
constexpr long kMaxDelay = 0xFFFF;
constexpr GifByteType kTrailer = 0x3B;
// Where the screen's width and height sit: after "GIF89a".
constexpr off_t kScreenSizeOffset = 6;

std::string SystemError(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// A frame's own palette, padded with black to the power of two GIF asks for.
ColorMapObject* ColourMap(const std::vector<uint32_t>& colours) {
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  ColorMapObject* map = GifMakeMapObject(size, nullptr);
  if (!map) return nullptr;
  for (int i = 0; i < size; ++i) {
    const uint32_t colour = i < static_cast<int>(colours.size()) ? colours[i] : 0;
    map->Colors[i] = {static_cast<GifByteType>(colour >> 16), static_cast<GifByteType>(colour >> 8),
                      static_cast<GifByteType>(colour)};
  }
  return map;
}

std::string NotRegular(const std::string& path) {
  return "cannot record into " + path + ": not a regular file";
}

class FileGifRecorder : public GifRecorder {
 public:
  FileGifRecorder(int fd, int scale, std::string path) : fd_(fd), scale_(scale), path_(std::move(path)) {}

  ~FileGifRecorder() override {
    // Dropped without Finish: the picture on show still becomes the last frame.
    if (!finished_) Finish(Clock::now());
    if (gif_) EGifCloseFile(gif_, nullptr);
    if (fd_ >= 0) ::close(fd_);
  }

  // The header, the screen with its palette and the loop extension, then
  // the trailer: from here on the file is a valid GIF without frames.
  std::string Start() {
    finished_ = true;  // until the start is written: nothing to finish
    int error = 0;
    gif_ = EGifOpen(this, &FileGifRecorder::Output, &error);
    if (!gif_) return "cannot start the GIF of " + path_ + ": " + GifErrorString(error);
    EGifSetGifVersion(gif_, true);  // GIF89a: frame delays and the loop
    ColorMapObject* map = ColourMap({GifPalette().begin(), GifPalette().end()});
    if (!map) return "cannot start the GIF of " + path_ + ": out of memory";
    const bool ok =
        EGifPutScreenDesc(gif_, kPictureWidth * scale_, kPictureHeight * scale_, kGifPaletteBits, 0, map) ==
        GIF_OK;
    GifFreeMapObject(map);
    if (!ok || !PutLoopForever()) return WriteError();
    const std::string trailer = WriteTrailer();
    finished_ = !trailer.empty();
    return trailer;
  }

  std::string AddPicture(const Picture& seen, Clock::time_point when) override {
    if (finished_) return "the recording of " + path_ + " is finished";
    if (!pending_ && !shown_) {
      const std::string error = SizeCanvas(seen.Width(), seen.Height());
      if (!error.empty()) return error;
    }
    const Picture picture = PictureOnCanvas(seen, canvasWidth_, canvasHeight_);
    if (pending_ && picture == *pending_) return {};
    if (pending_) {
      const std::string error = WritePending(when);
      if (!error.empty()) return error;
    } else {
      first_ = when;
    }
    pending_ = picture;
    ++frames_;
    return {};
  }

  std::string Finish(Clock::time_point when) override {
    if (finished_) return {};
    finished_ = true;
    std::string error = pending_ ? WritePending(when) : std::string();
    // EGifCloseFile writes the trailer once more, over the one already there.
    int closeError = 0;
    const int closed = EGifCloseFile(gif_, &closeError);
    gif_ = nullptr;
    if (closed != GIF_OK && error.empty()) error = WriteError();
    if (::close(fd_) != 0 && error.empty()) error = SystemError("cannot write " + path_, errno);
    fd_ = -1;
    return error;
  }

  int Frames() const override { return frames_; }
  bool Quantised() const override { return quantised_; }

 private:
  static int Output(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<FileGifRecorder*>(gif->UserData);
    return self->WriteAt(bytes, length, true) ? length : 0;
  }

  bool WriteAt(const GifByteType* bytes, int length, bool advance) {
    off_t at = offset_;
    for (int done = 0; done < length;) {
      const ssize_t n = ::pwrite(fd_, bytes + done, length - done, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeErrno_ = n < 0 ? errno : EIO;
        return false;
      }
      done += static_cast<int>(n);
      at += n;
    }
    if (advance) offset_ = at;
    return true;
  }

  // The trailer goes after the last frame without moving the offset, so the
  // next frame's bytes replace it.
  std::string WriteTrailer() { return WriteAt(&kTrailer, 1, false) ? std::string() : WriteError(); }

  std::string WriteError() const {
    if (writeErrno_ != 0) return SystemError("cannot write " + path_, writeErrno_);
    return "cannot write " + path_ + ": " + GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
  }

  bool PutLoopForever() {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};  // sub-block 1, repeat count 0: forever
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kName, kName) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  // The recording is as large as the first picture: the screen size written
  // at the start (240 x 128) is put right.
  std::string SizeCanvas(int width, int height) {
    if (width == canvasWidth_ && height == canvasHeight_) return {};
    canvasWidth_ = width;
    canvasHeight_ = height;
    gif_->SWidth = width * scale_;
    gif_->SHeight = height * scale_;
    const GifByteType size[] = {GifByteType(gif_->SWidth & 0xFF), GifByteType(gif_->SWidth >> 8),
                                GifByteType(gif_->SHeight & 0xFF), GifByteType(gif_->SHeight >> 8)};
    const off_t end = std::exchange(offset_, kScreenSizeOffset);
    const bool written = WriteAt(size, sizeof size, false);
    offset_ = end;
    return written ? std::string() : WriteError();
  }

  // Hundredths from the first picture to `when`, rounded to the nearest.
  long Hundredths(Clock::time_point when) const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - first_).count();
    return ms < 0 ? 0 : (ms + 5) / 10;
  }

  // The pending picture as a frame shown until `when`. Delays are counted
  // from the first picture, so rounding each one does not add up to a drift.
  std::string WritePending(Clock::time_point when) {
    long delay = std::max(1L, Hundredths(when) - written_);
    written_ += delay;
    const PictureRegion region = shown_ ? PictureDifference(*shown_, *pending_)
                                 : PictureRegion{0, 0, canvasWidth_, canvasHeight_};
    // Consecutive pictures always differ; the 1 x 1 guard only keeps a frame
    // for the delay should one ever not.
    std::string error = WriteFrame(*pending_, region.Empty() ? PictureRegion{0, 0, 1, 1} : region,
                                   std::min(delay, kMaxDelay));
    for (delay -= kMaxDelay; error.empty() && delay > 0; delay -= kMaxDelay)
      error = WriteFrame(*pending_, PictureRegion{0, 0, 1, 1}, std::min(delay, kMaxDelay));
    shown_ = pending_;
    return error;
  }

  // One frame: the control block with its delay, then the region's pixels
  // enlarged. Each frame is drawn over the last, so only what changed is sent.
  std::string WriteFrame(const Picture& picture, const PictureRegion& region, long delay) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    const int width = region.width * scale_;
    const GifFrameColours colours = GifFrameIndexes(picture, region, reducer_);
    quantised_ = quantised_ || colours.quantised;
    ColorMapObject* local = colours.palette.empty() ? nullptr : ColourMap(colours.palette);
    if (!colours.palette.empty() && !local) return "cannot write " + path_ + ": out of memory";
    const bool described =
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
        EGifPutImageDesc(gif_, region.left * scale_, region.top * scale_, width, region.height * scale_, false,
                         local) == GIF_OK;
    GifFreeMapObject(local);  // the library keeps a copy of its own
    if (!described) return WriteError();
    line_.resize(width);
    auto index = colours.indexes.begin();
    for (int y = 0; y < region.height; ++y) {
      for (int x = 0; x < region.width; ++x, ++index) std::fill_n(line_.begin() + x * scale_, scale_, *index);
      for (int repeat = 0; repeat < scale_; ++repeat)
        if (EGifPutLine(gif_, line_.data(), width) != GIF_OK) return WriteError();
    }
    return WriteTrailer();
  }

  int fd_;
  int scale_;
  std::string path_;
  GifFileType* gif_ = nullptr;
  off_t offset_ = 0;
  int canvasWidth_ = kPictureWidth;
  int canvasHeight_ = kPictureHeight;
  int writeErrno_ = 0;
  std::optional<Picture> pending_;  // seen, not yet written: its delay is not known
  std::optional<Picture> shown_;    // what the written frames add up to
  Clock::time_point first_;
  long written_ = 0;  // hundredths the written frames last
  int frames_ = 0;
  bool quantised_ = false;
  GifColourReducer reducer_;  // a palette beyond 256 colours, kept while it fits
  bool finished_ = false;
  std::vector<GifPixelType> line_;
};

}  // namespace

std::unique_ptr<GifRecorder> GifRecorder::Create(const std::string& path, int scale, std::string& error) {
  if (!IsValidScale(scale)) {
    error = "the scale must be 1 to 8";
    return nullptr;
  }
  // O_NONBLOCK: a FIFO at the path must not hold the open up waiting for a
  // reader. Truncated only once known to be a regular file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    // A FIFO without a reader fails here (ENXIO), a folder too (EISDIR):
    // say what is in the way rather than the system's word for it.
    const int cause = errno;
    struct stat existing {};
    error = ::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)
                ? NotRegular(path)
                : SystemError("cannot write " + path, cause);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = SystemError("cannot write " + path, errno);
    ::close(fd);
    return nullptr;
  }
  // A recording grows frame by frame and goes back over its last byte, which
  // only a regular file allows; a pipe or a device would also block or vanish.
  if (!S_ISREG(info.st_mode)) {
    error = NotRegular(path);
    ::close(fd);
    return nullptr;
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    error = SystemError("cannot write " + path, errno);
    ::close(fd);
    return nullptr;
  }
  auto recorder = std::make_unique<FileGifRecorder>(fd, scale, path);
  error = recorder->Start();
  if (!error.empty()) return nullptr;
  return recorder;
}

}  // namespace lumigrab
