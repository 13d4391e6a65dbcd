// What the settings file's tests share: a scoped environment variable, whole
// files read and written, and a fixture with a directory of its own.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace lumigrab {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own directory, with XDG_CONFIG_HOME pointing at a
// "config" folder inside it that does not exist yet.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumigrab-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    configHome_.emplace("XDG_CONFIG_HOME", ConfigDir().string());
    oldUmask_ = ::umask(022);
  }

  void TearDown() override {
    ::umask(oldUmask_);
    configHome_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path ConfigDir() const { return root_ / "config"; }
  fs::path SettingsPath() const { return ConfigDir() / "Lumigrab.ini"; }
  std::string Failure() const { return "Unable to write to " + SettingsPath().string(); }

  void WriteSettings(const std::string& text) {
    fs::create_directories(ConfigDir());
    WriteAll(SettingsPath(), text);
  }

  // Everything under the test's directory: kind, mode and content of each
  // entry. Equal snapshots mean nothing was changed, added or left behind.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
      const fs::file_status status = entry.symlink_status();
      std::ostringstream description;
      description << static_cast<int>(status.type()) << " " << static_cast<int>(status.permissions());
      if (status.type() == fs::file_type::regular) description << " " << ReadAll(entry.path());
      if (status.type() == fs::file_type::symlink) description << " " << fs::read_symlink(entry);
      entries[entry.path().lexically_relative(root_).string()] = description.str();
    }
    return entries;
  }

  fs::path root_;

 private:
  std::optional<ScopedEnv> configHome_;
  mode_t oldUmask_ = 0;
};

}  // namespace lumigrab
