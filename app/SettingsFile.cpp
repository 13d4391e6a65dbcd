#include "app/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "app/IniInteger.h"
#include "app/IniText.h"
#include "picture/SaveFile.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "Lumigrab.ini";
constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "LPT";

// Far more than a settings file ever needs. A bigger file is not one we wrote:
// it reads as holding no port number, and it is never rewritten.
constexpr off_t kMaxFileSize = off_t{1} << 20;

// Symbolic links followed before giving up on a loop, as the kernel does.
constexpr int kMaxLinkHops = 40;

// Owns one open file descriptor.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }

 private:
  int fd_;
};

enum class FileState { kRead, kMissing, kUnreadable };

struct FileContent {
  FileState state = FileState::kMissing;
  std::string text;
};

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  if (const passwd* account = ::getpwuid(::getuid());
      account != nullptr && IsAbsolute(account->pw_dir)) {
    return account->pw_dir;
  }
  return "/";
}

FileContent ReadSettings(const fs::path& path) {
  FileContent content;
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; regular files ignore it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.Get() < 0) {
    content.state = (errno == ENOENT) ? FileState::kMissing : FileState::kUnreadable;
    return content;
  }

  content.state = FileState::kUnreadable;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
    return content;
  }
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    // A file that fails half-way or grows past the limit while read is no better
    // than one that cannot be opened.
    if (got < 0 || content.text.size() + static_cast<std::size_t>(got) >
                       static_cast<std::size_t>(kMaxFileSize)) {
      content.text.clear();
      return content;
    }
    content.text.append(buffer, static_cast<std::size_t>(got));
  }
  content.state = FileState::kRead;
  return content;
}

// The file path finally names, symbolic links followed, so that replacing it
// changes the file behind a link instead of turning the link into a file. A
// dangling link gives its (missing) target. nullopt for a loop of links.
std::optional<fs::path> FollowLinks(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

}  // namespace

std::string SettingsFilePath() {
  fs::path directory;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(config)) {
    directory = config;
  } else {
    directory = fs::path(HomeDirectory()) / ".config";
  }
  return (directory / kFileName).string();
}

int LoadPortNumber() {
  const FileContent file = ReadSettings(SettingsFilePath());
  if (file.state != FileState::kRead) return kDefaultPortNumber;
  return ParsePortNumber(FindIniValue(file.text, kSection, kKey).value_or(""));
}

std::string SavePortNumber(int number) {
  const std::string path = SettingsFilePath();
  const std::string failure = "Unable to write to " + path;

  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) return failure;

  const std::optional<fs::path> target = FollowLinks(path);
  if (!target) return failure;
  // Rewriting a file we could not read would throw its content away.
  const FileContent old = ReadSettings(*target);
  if (old.state == FileState::kUnreadable) return failure;

  const std::string text = SetIniValue(old.text, kSection, kKey, std::to_string(number));
  // All at once, through a temporary file: a failed write leaves the old file whole.
  if (!WriteFileAtomically(target->string(), std::vector<uint8_t>(text.begin(), text.end())).empty())
    return failure;
  return {};
}
