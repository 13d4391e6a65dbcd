// lumigrab-capture's OUTPUT written through the output writer, in process
// and as the program itself.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

// lumigrab-capture's OUTPUT goes through the same writer.
class CaptureOutput : public ::testing::Test {
 protected:
  // Captures one picture from the calculator model into output; the exit
  // status and the line of the log that tells of the output file, if any.
  static std::string Capture(const std::string& output) {
    ModelRegisters backend;
    // The transfer is sent before the command runs, so the capture finds a picture to take without
    // a second thread feeding it.
    backend.Calculator().Send(EncodeTransfer(AllGreys(), 1));
    std::ostringstream log, saved;
    const CaptureCommand command = ParseCaptureCommand({output});
    const int status = RunCaptureOn(command.options, backend, log, saved, [](int) {});
    std::string problem;
    std::istringstream lines(log.str());
    // The last matching line wins. With none, problem stays empty and the result is the status and
    // a bare space, so a quiet success reads "0 ".
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("lumigrab-capture: ")) problem = line;
    return std::to_string(status) + " " + problem;
  }

  TempFolder folder_;
};

TEST_F(CaptureOutput, ASymbolicLinkIsWrittenThrough) {
  // The link is made while its target does not exist, and its text is relative to the link's own
  // folder. The save therefore has to create pictures/latest.bmp through the link, not replace the
  // link.
  fs::create_symlink("pictures/latest.bmp", folder_ / "out.bmp");
  fs::create_directory(folder_ / "pictures");
  EXPECT_EQ(Capture(folder_ / "out.bmp"), "0 ");
  EXPECT_TRUE(fs::is_symlink(folder_ / "out.bmp"));
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "pictures/latest.bmp")), NearestGreys(AllGreys(), 1));
}

TEST_F(CaptureOutput, AReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string path = folder_ / "shot.bmp";
  WriteText(path, "keep me");
  // The user owns the folder as well, so making or renaming files there is allowed and the refusal
  // can only come from the file's own mode.
  ASSERT_EQ(::chown(folder_.Path().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root passes over permission bits, so the capture has to run as the ordinary user for 0444 to
  // count.
  EXPECT_EQ(RunAsOrdinaryUser([&] { return Capture(path); }),
            "1 lumigrab-capture: cannot create file " + path + ": Permission denied");
  EXPECT_EQ(ReadText(path), "keep me");
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
}

// The program itself, its standard output a pipe, told to write /dev/stdout:
// the pipe gets the picture and nothing else, the saved file's name included.
TEST(CaptureProgramOutput, DevStdoutOnAPipeGetsThePicture) {
  const std::vector<const char*> ways[] = {{"--request-screen"}, {"--wait", "120"}};
  for (const std::vector<const char*>& way : ways) {
    SCOPED_TRACE(way[0]);
    TempFolder folder;
    int ends[2];
    // Close-on-exec keeps both original ends out of the program; the copy made on descriptor 1
    // does not inherit the flag and stays open.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // Messages go to a file, apart from the picture, and can be shown if the program fails.
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The list starts with the program's own name and must end in a null pointer, as in:
    // CAPTURE_TOOL --demo --wait 120 /dev/stdout.
    std::vector<const char*> args = {CAPTURE_TOOL, "--demo"};
    args.insert(args.end(), way.begin(), way.end());
    args.insert(args.end(), {"/dev/stdout", nullptr});
    pid_t child = -1;
    const int spawned = posix_spawn(&child, CAPTURE_TOOL, &actions, nullptr,
                                    const_cast<char* const*>(args.data()), nullptr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    ASSERT_EQ(spawned, 0);
    std::vector<uint8_t> received;
    uint8_t buffer[4096];
    // Reading ends only once every write end is closed, hence the close above. The pipe is drained
    // before waitpid because a program blocked on a full pipe would never exit.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      received.insert(received.end(), buffer, buffer + got);
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(folder / "err.txt");
    // Whole-buffer equality also catches stray text before or after the picture; a mismatch prints
    // the size instead of every byte.
    EXPECT_TRUE(received == EncodeBmp(NearestGreys(SampleScreens()[0].picture, 1)))
        << received.size() << " bytes, not the picture alone";
  }
}

}  // namespace

}  // namespace lumigrab
