/*
 * Keeps a port number in an INI file in the user's configuration directory. Loading reads the
 * whole file and parses the value found in it, while saving reads it first because the new text is
 * built from the old. The read tells a missing file from an unreadable one: loading falls back to
 * the default for both, but saving goes on only for the missing one.
 */
#include "app/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/IniInteger.h"
#include "app/IniText.h"
#include "picture/FileDescriptor.h"
#include "picture/SaveFile.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "Lumigrab.ini";
constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "LPT";

enum class FileState { kRead, kMissing, kUnreadable };

struct FileContent {
  FileState state = FileState::kMissing;
  std::string text;
};

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// HOME comes before the account's entry, a relative path from either is passed over, and the root
// directory is the last resort, so the result is always absolute.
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
    // Only ENOENT counts as missing; after a refusal such as EACCES there may be content to keep.
    content.state = (errno == ENOENT) ? FileState::kMissing : FileState::kUnreadable;
    return content;
  }

  // Set ahead of the checks so that each early return below reports a failure; only reaching the
  // end of the file turns it into kRead.
  content.state = FileState::kUnreadable;
  struct stat info {};
  // A directory can be opened for reading, so it is turned away here, as FIFOs and devices are.
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return content;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    // A file that fails half-way is no better than one that cannot be opened.
    if (got < 0) {
      content.text.clear();
      return content;
    }
    content.text.append(buffer, static_cast<std::size_t>(got));
  }
  content.state = FileState::kRead;
  return content;
}

}  // namespace

// XDG_CONFIG_HOME=/tmp/c gives /tmp/c/Lumigrab.ini; when it is unset or relative, HOME=/home/u
// gives /home/u/.config/Lumigrab.ini.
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

  // Rewriting a file we could not read would throw its content away. (A
  // symbolic link is read, and later written, through to its target.)
  const FileContent old = ReadSettings(path);
  if (old.state == FileState::kUnreadable) return failure;

  const std::string text = SetIniValue(old.text, kSection, kKey, std::to_string(number));
  if (!SaveFile(path, std::vector<uint8_t>(text.begin(), text.end())).Ok()) return failure;
  return {};
}
