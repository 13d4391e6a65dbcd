#include "picture/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Tries this many temporary names before giving up on ones left by others.
constexpr int kTemporaryNames = 100;

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  struct stat old {};
  const bool replacing = stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    const std::string temporary =
        path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "cannot create file " + path + ": " + Reason(errno);
    }
    if (replacing) fchmod(fd, old.st_mode & 07777);  // a courtesy; the content matters more

    std::string problem;
    if (!WriteAll(fd, bytes.data(), bytes.size()) || fsync(fd) != 0)
      problem = "writing " + path + " failed: " + Reason(errno);
    if (close(fd) != 0 && problem.empty()) problem = "writing " + path + " failed: " + Reason(errno);
    if (problem.empty() && rename(temporary.c_str(), path.c_str()) != 0)
      problem = "cannot create file " + path + ": " + Reason(errno);
    if (!problem.empty()) unlink(temporary.c_str());
    return problem;
  }
  return "cannot create file " + path + ": too many temporary files are in the way";
}
