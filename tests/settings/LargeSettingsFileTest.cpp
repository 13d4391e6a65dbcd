// A settings file of hundreds of mebibytes, read and rewritten in a child
// process whose address space may grow by far less than the file: whatever
// would hold the file whole runs out of memory there. The files are sparse
// (made with ftruncate), so they cost next to no disk and little time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"

namespace lumigrab {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMebibyte = uint64_t{1} << 20;
// What the child may add to its address space: much less than any file below.
constexpr uint64_t kHeadroom = 32 * kMebibyte;

// A stretch of a file: text, or that many zero bytes (a hole when written).
struct Piece {
  std::string text;
  uint64_t zeros = 0;
};
Piece Zeros(uint64_t count) { return {"", count}; }

void WritePieces(const fs::path& path, const std::vector<Piece>& pieces) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  uint64_t size = 0;
  for (const Piece& piece : pieces) {
    if (!piece.text.empty()) {
      ASSERT_EQ(::pwrite(fd, piece.text.data(), piece.text.size(), static_cast<off_t>(size)),
                static_cast<ssize_t>(piece.text.size()));
    }
    size += piece.text.size() + piece.zeros;
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// Whether the file holds exactly pieces, compared a chunk at a time.
::testing::AssertionResult HoldsPieces(const fs::path& path, const std::vector<Piece>& pieces) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
  std::vector<char> got(kMebibyte), zeros(kMebibyte, 0);
  uint64_t offset = 0;
  const auto expect = [&](const char* bytes, uint64_t count, bool repeat) {
    while (count > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(count, kMebibyte));
      if (::read(fd, got.data(), n) != static_cast<ssize_t>(n) || std::memcmp(got.data(), bytes, n) != 0)
        return false;
      if (!repeat) bytes += n;
      offset += n;
      count -= n;
    }
    return true;
  };
  for (const Piece& piece : pieces) {
    if (!expect(piece.text.data(), piece.text.size(), false) || !expect(zeros.data(), piece.zeros, true)) {
      ::close(fd);
      return ::testing::AssertionFailure() << "differs in the mebibyte from " << offset;
    }
  }
  char extra = 0;
  const bool longer = ::read(fd, &extra, 1) != 0;
  ::close(fd);
  if (longer) return ::testing::AssertionFailure() << "longer than expected";
  return ::testing::AssertionSuccess();
}

uint64_t AllocatedBytes(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_blocks) * 512 : UINT64_MAX;
}

// Runs work in a child whose address space may grow by kHeadroom only, and
// gives back its exit status (101 for an exception, std::bad_alloc say), or
// 128 + the signal that ended it.
int RunWithBoundedMemory(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    const rlimit limit{used + kHeadroom, used + kHeadroom};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(100);
    // The child must never return into the test framework.
    int result = 101;
    try {
      result = work();
    } catch (...) {
    }
    ::_exit(result);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct LargeCase {
  const char* what;
  std::vector<Piece> before;
  int loaded;
  int saved;
  std::vector<Piece> after;
  bool hardLinked;  // a second name for the file makes the save rewrite it in place
};

class LargeSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumigrab-large-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "config");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(LargeSettingsFileTest, IsReadAndRewrittenInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
  const uint64_t huge = 256 * kMebibyte;
  const uint64_t large = 48 * kMebibyte;  // written out in full by the in-place rewrite
  const LargeCase cases[] = {
      {"the key after a huge line",
       {{"[Other]\r\nnote="}, Zeros(huge), {"\r\n[Settings]\r\nLPT=2\r\n; end"}}, 2, 7,
       {{"[Other]\r\nnote="}, Zeros(huge), {"\r\n[Settings]\r\nLPT=7\r\n; end"}}, false},
      {"the key added after a huge value of another key",
       {{"[Settings]\nA="}, Zeros(huge), {"\n\n[Next]\nLPT=5\n"}}, 1, 3,
       {{"[Settings]\nA="}, Zeros(huge), {"\nLPT=3\n\n[Next]\nLPT=5\n"}}, false},
      {"a huge value of the key replaced",
       {{"[Settings]\nLPT="}, Zeros(huge), {"\n[Next]\nx=1\n"}}, 1, 2,
       {{"[Settings]\nLPT=2\n[Next]\nx=1\n"}}, false},
      {"rewritten in place, growing",
       {{"[Settings]\nLPT=1\n[Big]\nz="}, Zeros(large), {"\nend\n"}}, 1, 12345,
       {{"[Settings]\nLPT=12345\n[Big]\nz="}, Zeros(large), {"\nend\n"}}, true},
      {"rewritten in place, shrinking",
       {{"[Settings]\n  LPT = 0x2a \n[Big]\nz="}, Zeros(large), {"\nend"}}, 42, 2,
       {{"[Settings]\nLPT=2\n[Big]\nz="}, Zeros(large), {"\nend"}}, true},
  };
  const fs::path settings = SettingsFilePath();
  const fs::path otherName = root_ / "hard-link.ini";
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(otherName);
    WritePieces(settings, c.before);
    if (c.hardLinked) fs::create_hard_link(settings, otherName);
    const bool sparse = AllocatedBytes(settings) < 16 * kMebibyte;

    const int status = RunWithBoundedMemory([&c] {
      if (LoadPortNumber() != c.loaded) return 1;
      if (!SavePortNumber(c.saved).empty()) return 2;
      return LoadPortNumber() == c.saved ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << "1: misread, 2: not saved, 3: misread after saving, 100: no limit, 101: threw";
    EXPECT_TRUE(HoldsPieces(settings, c.after));
    if (c.hardLinked) {
      EXPECT_TRUE(fs::equivalent(settings, otherName)) << "the other name lost the file";
    } else if (sparse) {
      // Written beside the old file, the holes stay holes.
      EXPECT_LT(AllocatedBytes(settings), 16 * kMebibyte);
    }
  }
}

// A file with other names (or an access control list) is rewritten in
// place: only what changes or moves is written and given room, so a hole
// far larger than the disk has free stays a hole, whichever way the bytes
// after the change move.
TEST_F(LargeSettingsFileTest, AHoleStaysAHoleWhenTheFileIsRewrittenInPlace) {
  const uint64_t hole = 200 * kMebibyte;
  const Piece tail{"\nend\n"};
  const LargeCase cases[] = {
      {"the same length", {{"[Settings]\nLPT=1\n[Big]\nz="}, Zeros(hole), tail}, 1, 2,
       {{"[Settings]\nLPT=2\n[Big]\nz="}, Zeros(hole), tail}, true},
      {"growing", {{"[Settings]\nLPT=1\n[Big]\nz="}, Zeros(hole), tail}, 1, 1234567,
       {{"[Settings]\nLPT=1234567\n[Big]\nz="}, Zeros(hole), tail}, true},
      {"shrinking", {{"[Settings]\nLPT=0x2a\n[Big]\nz="}, Zeros(hole), tail}, 42, 2,
       {{"[Settings]\nLPT=2\n[Big]\nz="}, Zeros(hole), tail}, true},
      {"the key added, the file ending in the hole", {{"[Settings]\n[Big]\nz="}, Zeros(hole)}, 1, 3,
       {{"[Settings]\nLPT=3\n[Big]\nz="}, Zeros(hole)}, true},
      {"a long value shortened, data on both sides of the hole",
       {{"[Settings]\nLPT=" + std::string(300000, '7') + "\n[Big]\nz="}, Zeros(hole), tail}, 1, 5,
       {{"[Settings]\nLPT=5\n[Big]\nz="}, Zeros(hole), tail}, true},
  };
  const fs::path settings = SettingsFilePath();
  const fs::path otherName = root_ / "hard-link.ini";
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(otherName);
    WritePieces(settings, c.before);
    fs::create_hard_link(settings, otherName);
    if (AllocatedBytes(settings) >= 16 * kMebibyte) GTEST_SKIP() << "the file system stores no holes";
    EXPECT_EQ(LoadPortNumber(), c.loaded);
    EXPECT_EQ(SavePortNumber(c.saved), "");
    EXPECT_EQ(LoadPortNumber(), c.saved);
    EXPECT_TRUE(HoldsPieces(settings, c.after));
    EXPECT_TRUE(fs::equivalent(settings, otherName)) << "the other name lost the file";
    EXPECT_LT(AllocatedBytes(settings), 16 * kMebibyte);
  }
}

}  // namespace

}  // namespace lumigrab
