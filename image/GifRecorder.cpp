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

#include "files/FileDescriptor.h"
#include "files/TemporaryFile.h"
#include "image/Enlargement.h"
#include "image/GifFrameFile.h"
#include "image/GifPalette.h"
#include "image/PictureRegion.h"

namespace lumigrab {

namespace {

// A frame's delay is a 16-bit count of hundredths; a picture shown longer
// than that is continued by further frames (see WriteContinuation).
constexpr long kMaxDelay = 0xFFFF;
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

// Each frame is encoded in memory and handed whole to the file
// (GifFrameFile), which ends at a whole frame however the recorder stops.
// Until the first frame, the start stays in memory with it.
class FileGifRecorder : public GifRecorder {
 public:
  FileGifRecorder(int scale, std::string path) : scale_(scale), path_(path), file_(std::move(path)) {}

  ~FileGifRecorder() override {
    // Dropped without Finish: the picture on show still becomes the last frame.
    if (!finished_) Finish(Clock::now());
    if (gif_) EGifCloseFile(gif_, nullptr);
  }

  // The header, the screen with its palette and the loop extension, held
  // until the first frame joins them.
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
    if (!ok || !PutLoopForever()) return EncodingError();
    finished_ = false;
    return {};
  }

  std::string AddPicture(const Picture& seen, Clock::time_point when) override {
    if (finished_) return "the recording of " + path_ + " is finished";
    if (!failure_.empty()) return failure_;
    if (!pending_ && !shown_) SizeCanvas(seen.Width(), seen.Height());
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
    if (finished_) return failure_;
    finished_ = true;
    if (pending_ && failure_.empty()) WritePending(when);
    // The trailer is in the file already; the one giflib adds on closing is dropped.
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    staged_.clear();
    const std::string closed = file_.Close();
    if (failure_.empty()) failure_ = closed;
    return failure_;
  }

  int Frames() const override { return frames_; }
  bool Quantised() const override { return quantised_; }

 private:
  static int Output(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<FileGifRecorder*>(gif->UserData);
    self->staged_.insert(self->staged_.end(), bytes, bytes + length);
    return length;
  }

  std::string EncodingError() const {
    return "cannot write " + path_ + ": " + GifErrorString(gif_ ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
  }

  // A write that failed ends the recording with the frames so far; what is
  // wrong is said once and again by Finish.
  std::string Fail(std::string why) {
    failure_ = std::move(why);
    staged_.clear();
    return failure_;
  }

  // The frame just encoded goes to the file (the first one with the start).
  std::string CommitFrame() {
    std::string error = file_.Append(staged_);
    staged_.clear();
    return error.empty() ? error : Fail(std::move(error));
  }

  bool PutLoopForever() {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};  // sub-block 1, repeat count 0: forever
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kName, kName) == GIF_OK &&
           EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  // The recording is as large as the first picture: the screen size in the
  // start (240 x 128), still in memory, is put right.
  void SizeCanvas(int width, int height) {
    canvasWidth_ = width;
    canvasHeight_ = height;
    gif_->SWidth = width * scale_;
    gif_->SHeight = height * scale_;
    const GifByteType size[] = {GifByteType(gif_->SWidth & 0xFF), GifByteType(gif_->SWidth >> 8),
                                GifByteType(gif_->SHeight & 0xFF), GifByteType(gif_->SHeight >> 8)};
    std::copy(std::begin(size), std::end(size), staged_.begin() + kScreenSizeOffset);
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
    if (!colours.palette.empty() && !local) return Fail("cannot write " + path_ + ": out of memory");
    const bool described =
        EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
        EGifPutImageDesc(gif_, region.left * scale_, region.top * scale_, width, region.height * scale_, false,
                         local) == GIF_OK;
    GifFreeMapObject(local);  // the library keeps a copy of its own
    if (!described) return Fail(EncodingError());
    line_.resize(width);
    auto index = colours.indexes.begin();
    for (int y = 0; y < region.height; ++y) {
      for (int x = 0; x < region.width; ++x, ++index) std::fill_n(line_.begin() + x * scale_, scale_, *index);
      for (int repeat = 0; repeat < scale_; ++repeat)
        if (EGifPutLine(gif_, line_.data(), width) != GIF_OK) return Fail(EncodingError());
    }
    return CommitFrame();
  }

  int scale_;
  std::string path_;
  GifFileType* gif_ = nullptr;
  std::vector<GifByteType> staged_;  // encoded, not yet in the file
  GifFrameFile file_;
  std::string failure_;
  int canvasWidth_ = kPictureWidth;
  int canvasHeight_ = kPictureHeight;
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
  // Nothing is written before the first frame, but what would refuse it is
  // said now. A recording grows frame by frame and goes back over its last
  // byte, which only a regular file allows; a pipe or a device would also
  // block or vanish. Looking needs no open, so a FIFO never holds us up.
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      error = GifFrameFile::NotRegular(path);
      return nullptr;
    }
    // Opened only to ask whether we may write it; it is left as it is.
    FileDescriptor probe(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (probe.Get() < 0) {
      error = SystemError("cannot write " + path, errno);
      return nullptr;
    }
  } else if (errno != ENOENT || ::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
    error = SystemError("cannot write " + path, errno);
    return nullptr;
  }
  auto recorder = std::make_unique<FileGifRecorder>(scale, path);
  error = recorder->Start();
  if (!error.empty()) return nullptr;
  return recorder;
}

}  // namespace lumigrab
