// A save ended by a signal part-way: no temporary file outlives it, and the
// target holds one whole version.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/PendingFile.h"
#include "files/SaveFile.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

// A child that holds `name` with a guard, then gets `signal` from itself.
// Returns how it ended: "killed by N" or "exited N".
std::string GuardThenSignal(const std::string& name, int signal, void (*disposition)(int)) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(signal, disposition);
    PendingFileGuard guard(name);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "killed by " + std::to_string(WTERMSIG(status))
                             : "exited " + std::to_string(WEXITSTATUS(status));
}

void OwnHandler(int) {}

TEST(PendingFileGuard, AnInterruptionRemovesTheFileAndStillEndsTheProcess) {
  TempFolder folder;
  const std::string name = folder / ".pending";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteText(name, "partial");
    EXPECT_EQ(GuardThenSignal(name, signal, SIG_DFL), "killed by " + std::to_string(signal));
    EXPECT_TRUE(folder.Names().empty());
  }
  // A program that ignores or handles the signal itself goes on, and the
  // file stays for the guard's owner to finish with.
  for (auto disposition : {SIG_IGN, &OwnHandler}) {
    WriteText(name, "partial");
    EXPECT_EQ(GuardThenSignal(name, SIGINT, disposition), "exited 0");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{".pending"});
  }
}

// A save in a loop, killed at whatever moment: the target holds one whole
// version and nothing else is left in the folder.
TEST(SaveFile, AKilledSaveLeavesOneWholeFileAndNothingElse) {
  TempFolder folder;
  const std::string path = folder / "shot.bmp";
  const std::vector<uint8_t> versions[] = {std::vector<uint8_t>(4 << 20, 'a'),
                                           std::vector<uint8_t>(3 << 20, 'b')};
  for (const auto& [kind, kindName] : kTemporaryKinds)
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(std::string(kindName) + ", signal " + std::to_string(signal));
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(saved[0]);
      for (int round = 0;; ++round) {
        if (!SaveFile(path, versions[round % 2], kind).Ok()) ::_exit(1);
        if (::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saved[1]);
    char mark;
    for (int round = 0; round < 3; ++round) ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(saved[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
    const std::vector<uint8_t> left = ReadBytes(path);
    EXPECT_TRUE(left == versions[0] || left == versions[1]) << left.size() << " bytes";
  }
}

}  // namespace

}  // namespace lumigrab
