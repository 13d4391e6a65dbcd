#include "tools/virtual_calculator/ScreenImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace lumigrab {

namespace {

// Bytes a decoded pixel may take at most: 16 bits for each of four channels.
constexpr qint64 kMostBytesPerPixel = 8;

// Why a file of this kind is no picture to read; empty for a regular file.
std::string KindProblem(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  return {};
}

// Opens path for reading only when it is a regular file; -1 with why set
// otherwise. Anything else is refused before it is opened (opening a device
// can do something), and the opening does not wait: should a pipe take the
// name meanwhile, it is refused too instead of holding the program.
int OpenRegularFile(const std::string& path, std::string& why) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (why = KindProblem(status); !why.empty()) return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (fstat(fd, &status) != 0) {
    why = std::strerror(errno);
  } else if (why = KindProblem(status); why.empty()) {
    // Reading a regular file never waits anyway; the flag was for the opening.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  close(fd);
  return -1;
}

}  // namespace

std::optional<Picture> LoadScreenImage(const std::string& path, std::string& error) {
  error.clear();
  const std::string cannot = "cannot read the picture " + path + ": ";
  std::string why;
  const int fd = OpenRegularFile(path, why);
  if (fd < 0) {
    error = cannot + why;
    return std::nullopt;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    error = cannot + file.errorString().toStdString();
    return std::nullopt;
  }
  // The size is read from the picture's header, before anything is decoded:
  // a picture too large to hold is said to be, rather than failing half-way.
  QImageReader reader(&file);
  const QSize size = reader.size();
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMostScreenImagePixels) {
    error = cannot + "it is too large, " + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
            " pixels, where at most " + std::to_string(kMostScreenImagePixels) + " are read";
    return std::nullopt;
  }
  // A reader that cannot tell the size first is held to the same bound as it decodes.
  QImageReader::setAllocationLimit(static_cast<int>(kMostScreenImagePixels * kMostBytesPerPixel >> 20));
  QImage image = reader.read();
  if (image.isNull()) {
    error = cannot + reader.errorString().toStdString();
    return std::nullopt;
  }
  const QSize screen(kPictureWidth, kPictureHeight);
  if (image.size() != screen) {
    image = image.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) {
      error = "the picture " + path + " is too thin to scale to 240 x 128";
      return std::nullopt;
    }
  }
  image = image.convertToFormat(QImage::Format_ARGB32);

  Picture picture;  // white
  const int left = (kPictureWidth - image.width()) / 2;
  const int top = (kPictureHeight - image.height()) / 2;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int alpha = qAlpha(pixel);
      // Over white: what shows through a transparent pixel is the screen's white.
      auto over = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
      picture.At(left + x, top + y) = (static_cast<uint32_t>(over(qRed(pixel))) << 16) |
                                      (static_cast<uint32_t>(over(qGreen(pixel))) << 8) |
                                      static_cast<uint32_t>(over(qBlue(pixel)));
    }
  }
  return picture;
}

}  // namespace lumigrab
