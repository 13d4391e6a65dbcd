// Runs part of a test as an ordinary user. The tests usually run as root, who
// may write any file; what an ordinary user may and may not do is tried in a
// child process that has given root up for the account "nobody", and a
// program that user runs is run from a copy within its reach.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

namespace lumigrab {

inline constexpr uid_t kOrdinaryUid = 65534;  // nobody
inline constexpr gid_t kOrdinaryGid = 65534;  // nogroup

// Why an ordinary user cannot be had here, or an empty text when one can.
inline std::string OrdinaryUserUnavailable() {
  if (::geteuid() != 0) return "the test must start as root to set up files of two users";
  return {};
}

// Runs work as nobody in a child process and gives back the text it returns;
// nullopt when the child could not become nobody or did not finish.
inline std::optional<std::string> RunAsOrdinaryUser(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 || ::setuid(kOrdinaryUid) != 0)
      ::_exit(2);
    const std::string answer = work();
    const char* next = answer.data();
    std::size_t left = answer.size();
    while (left > 0) {
      const ssize_t written = ::write(channel[1], next, left);
      if (written <= 0) ::_exit(3);
      next += written;
      left -= static_cast<std::size_t>(written);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return answer;
}

// Copies, in a folder of their own that everyone may enter, of what an
// ordinary user is to run or load: a program and the libraries it is given.
// The build may sit in a folder only its owner may enter (a user's home, a
// clone under mktemp -d), where that user could not even start the
// program. The folder goes with the object.
class OrdinaryUserCopies {
 public:
  OrdinaryUserCopies() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumigrab-ordinary.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::error_code error;
    std::filesystem::permissions(folder_, kEveryoneMayRun, error);
    if (error) folder_.clear();
  }
  ~OrdinaryUserCopies() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  OrdinaryUserCopies(const OrdinaryUserCopies&) = delete;
  OrdinaryUserCopies& operator=(const OrdinaryUserCopies&) = delete;

  // The copy of the file at path, which everyone may read and run; empty
  // when it could not be made.
  std::string Add(const std::string& path) {
    if (folder_.empty()) return {};
    const std::filesystem::path copy = folder_ / std::filesystem::path(path).filename();
    std::error_code error;
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::permissions(copy, kEveryoneMayRun, error);
    return error ? std::string() : copy.string();
  }

 private:
  static constexpr std::filesystem::perms kEveryoneMayRun =
      std::filesystem::perms::owner_all | std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
      std::filesystem::perms::others_read | std::filesystem::perms::others_exec;

  std::filesystem::path folder_;
};

}  // namespace lumigrab
