#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "files/FileDescriptor.h"
#include "files/SaveFile.h"
#include "settings/IniInteger.h"
#include "settings/IniScanner.h"
#include "settings/IniText.h"
#include "settings/SplicedSave.h"

namespace lumigrab {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileName = "Lumigrab.ini";
constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "LPT";
constexpr std::string_view kCalculatorKey = "Calculator";
constexpr std::string_view kLinkKey = "Link";
constexpr std::string_view kZoomKey = "Zoom";
constexpr int kLargestZoom = 4;

enum class FileState { kRead, kMissing, kUnreadable };

// Bytes read from the settings file at a time; nothing else grows with the file.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  if (const passwd* account = ::getpwuid(::getuid());
      account != nullptr && IsAbsolute(account->pw_dir)) {
    return account->pw_dir;
  }
  return "/";
}

// Opens the settings file for reading into fd, and says whether it could be.
FileState OpenSettings(const fs::path& path, FileDescriptor& fd) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; regular files ignore it.
  fd.Reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) return (errno == ENOENT) ? FileState::kMissing : FileState::kUnreadable;
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return FileState::kUnreadable;
  return FileState::kRead;
}

// Runs the file through scanner up to the point where the rest cannot matter.
// A line being passed over skips holes unread. false when reading fails
// half-way: such a file is no better than one that cannot be opened.
bool Scan(int fd, IniScanner& scanner) {
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadChunk]);
  if (!buffer) return false;
  off_t position = 0;
  while (!scanner.Done()) {
    if (scanner.CanSkipZeros()) {
      const off_t data = ::lseek(fd, position, SEEK_DATA);
      if (data < 0 && errno == ENXIO) {
        // A hole up to the end, or the end itself.
        struct stat info {};
        if (::fstat(fd, &info) != 0) return false;
        if (info.st_size > position) scanner.FeedZeros(static_cast<uint64_t>(info.st_size - position));
        break;
      }
      if (data > position) {
        scanner.FeedZeros(static_cast<uint64_t>(data - position));
        position = data;
      }
      if (::lseek(fd, position, SEEK_SET) != position) return false;
    }
    const ssize_t got = ::read(fd, buffer.get(), kReadChunk);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    scanner.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    position += got;
  }
  scanner.Finish();
  return true;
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

namespace {

// The value of key in [Settings]; nothing when the file cannot be read or
// does not hold it.
std::optional<std::string> LoadValue(std::string_view key) {
  FileDescriptor file;
  if (OpenSettings(SettingsFilePath(), file) != FileState::kRead) return std::nullopt;
  IniScanner scanner(kSection, key);
  if (!Scan(file.Get(), scanner)) return std::nullopt;
  return scanner.Value();
}

std::string SaveValue(std::string_view key, const std::string& value) {
  const std::string path = SettingsFilePath();
  const std::string failure = "Unable to write to " + path;

  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) return failure;

  // Rewriting a file we could not read would throw its content away. (A
  // symbolic link is read, and later written, through to its target.)
  FileDescriptor old;
  const FileState state = OpenSettings(path, old);
  if (state == FileState::kUnreadable) return failure;
  if (state == FileState::kMissing) {
    const std::string text = SetIniValue("", kSection, key, value);
    if (!SaveFile(path, std::vector<uint8_t>(text.begin(), text.end())).Ok()) return failure;
    return {};
  }

  // However large the file, only the changed line is held; the rest streams
  // from the old file to the new one.
  IniScanner scanner(kSection, key);
  if (!Scan(old.Get(), scanner)) return failure;
  // A file that already says what is to be stored needs no write, and one
  // the user may not write (a read-only home) then fails nothing: no value
  // is lost. A value as long as a read cuts short is never taken as held.
  if (value.size() + 1 < kIniValueBufferSize && scanner.Value() == value) return {};
  const IniEdit edit = scanner.SetValueEdit(value);
  if (!SaveSplicedFile(path, old.Get(), {edit.begin, edit.end, edit.text}).Ok()) return failure;
  return {};
}

}  // namespace

int LoadPortNumber() { return ParsePortNumber(LoadValue(kKey).value_or("")); }

std::string SavePortNumber(int number) { return SaveValue(kKey, std::to_string(number)); }

std::string LoadCalculatorName() { return LoadValue(kCalculatorKey).value_or(""); }

std::string SaveCalculatorName(const std::string& name) { return SaveValue(kCalculatorKey, name); }

std::string LoadLinkChoice() { return LoadValue(kLinkKey).value_or(""); }

std::string SaveLinkChoice(const std::string& choice) { return SaveValue(kLinkKey, choice); }

int LoadZoom() {
  const std::optional<int> zoom = ParseIniInteger(LoadValue(kZoomKey).value_or(""));
  return zoom && *zoom >= 1 && *zoom <= kLargestZoom ? *zoom : 1;
}

std::string SaveZoom(int zoom) { return SaveValue(kZoomKey, std::to_string(zoom)); }

}  // namespace lumigrab
