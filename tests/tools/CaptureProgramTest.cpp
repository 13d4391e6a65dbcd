// lumigrab-capture as a user runs it, on the demo calculator.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

// The program as a user runs it.
class CaptureProgram : public ::testing::Test {
 protected:
  // Returns the program's exit status. The list is taken by value, so putting the program in front
  // leaves the caller's words alone. Both streams go to files that the next run replaces, so Out
  // and Err speak of the latest run only.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE_TOOL);
    return RunTool(args, folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Out() const { return ReadText(folder_ / "out.txt"); }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }

  // Googletest builds a new fixture for each test, so no test sees another's files. The captured
  // streams lie here beside the pictures, so a picture must not be called out.txt or err.txt.
  TempFolder folder_;
};

TEST_F(CaptureProgram, CapturesFromTheDemoCalculator) {
  // The wait is only a bound: a demo that sent nothing would end the run with another status
  // instead of hanging the test.
  ASSERT_EQ(Run({"--demo", "--wait", "120", folder_ / "demo.bmp"}), kCaptureDone) << Err();
  // Progress goes to standard error, which keeps standard output free for the names of saved
  // files. The text is compared letter by letter, spelling included.
  EXPECT_EQ(Err(), "Waiting to recieve...\nRecieving a 1 layer picture...\n"
                   "Recieving a 1 layer picture...Done\nWaiting to recieve...\n");
  EXPECT_EQ(Out(), (folder_ / "demo.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "demo.bmp")), NearestGreys(SampleScreens()[0].picture, 1));
}

// "-" gives a pipe exactly the bytes a file of that format would hold.
TEST_F(CaptureProgram, WritesToStandardOutputWhatAFileWouldHold) {
  struct Case {
    std::string file;
    std::vector<std::string> toStandardOutput;
  };
  // A plain "-" has no suffix to go by and gives BMP; PNG has to be asked for by name.
  const std::vector<Case> cases = {
      {"demo.bmp", {"-"}},
      {"demo.png", {"--format", "png", "-"}},
  };
  for (const Case& c : cases) {
    // The file is written by a run of its own. Its bytes can be compared with the second run's
    // because the demo starts with the same screen each time.
    ASSERT_EQ(Run({"--demo", "--wait", "120", folder_ / c.file}), kCaptureDone) << Err();
    std::vector<std::string> words = {"--demo", "--wait", "120"};
    words.insert(words.end(), c.toStandardOutput.begin(), c.toStandardOutput.end());
    ASSERT_EQ(Run(words), kCaptureDone) << Err();
    // Read as bytes, so a file name or a single newline printed along with the picture would show
    // as a difference.
    EXPECT_EQ(ReadBytes(folder_ / "out.txt"), ReadBytes(folder_ / c.file)) << c.file;
    EXPECT_EQ(Err(), "Waiting to recieve...\nRecieving a 1 layer picture...\n"
                     "Recieving a 1 layer picture...Done\nWaiting to recieve...\n");
  }
}

TEST_F(CaptureProgram, RequestsTheScreenOfTheDemoCalculator) {
  const Picture screen = NearestGreys(SampleScreens()[0].picture, 1);
  ASSERT_EQ(Run({"--request-screen", "--demo", folder_ / "screen.bmp"}), kCaptureDone) << Err();
  // No --model is given, so the model named in the last line was found out from the answer.
  EXPECT_EQ(Err(), "Requesting the screen...\nRequesting the screen...Done\nTI-92 answered\n");
  EXPECT_EQ(Out(), (folder_ / "screen.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen.bmp")), screen);

  ASSERT_EQ(Run({"--request-screen", "--demo", "-"}), kCaptureDone) << Err();
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "out.txt")), screen);
}

TEST_F(CaptureProgram, ARequestNobodyAnswersWritesNothing) {
  // Asked once: nobody takes the request, which is the answer.
  ASSERT_EQ(Run({"--request-screen", "--virtual-cable", folder_ / "cable", folder_ / "screen.bmp"}),
            kCaptureFailed);
  // The cable file did not exist before this run, yet the complaint is about the calculator: a
  // missing cable file is no error in itself.
  EXPECT_EQ(Err(), "Requesting the screen...\nError recieving picture\n"
                   "lumigrab-capture: the calculator did not take the screen request\n");
  EXPECT_EQ(Out(), "");
  // A failed request must not leave an empty or partial picture behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "screen.bmp"));

  // Asked until the second allowed is over, which comes before the
  // calculator's 1.5 s to take a request: the wait ran out, and why is said.
  ASSERT_EQ(Run({"--request-screen", "--virtual-cable", folder_ / "cable", "--wait", "1",
                 folder_ / "screen.bmp"}),
            kCaptureWaitedOut);
  // The same silence now ends with the status for a wait run out, and the message gives both the
  // limit and the underlying reason.
  EXPECT_EQ(Err(), "Requesting the screen...\nError recieving picture\n"
                   "lumigrab-capture: no screen arrived within 1 s: the calculator did not take the screen "
                   "request\n");
  EXPECT_EQ(Out(), "");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "screen.bmp"));
}

TEST_F(CaptureProgram, ExplainsBadArgumentsAndUnusableFiles) {
  EXPECT_EQ(Run({"--help"}), kCaptureDone);
  // rfind from position 0 can match only at the very start, so this checks that the help begins
  // with the usage line.
  EXPECT_EQ(Out().rfind("Usage: lumigrab-capture", 0), 0u);
  EXPECT_NE(Out().find("PNG"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), kCaptureDone);
  EXPECT_EQ(Out(), "lumigrab-capture 1.0.0.0\n");

  EXPECT_EQ(Run({"--count", "2", "-"}), kCaptureBadArguments);
  // The parser supplies only the reason; the program adds its name in front and the hint about
  // --help after it.
  EXPECT_EQ(Err(), "lumigrab-capture: with --count above 1, OUTPUT cannot be - (standard output "
                   "takes one picture)\nTry 'lumigrab-capture --help' for more.\n");
  EXPECT_EQ(Out(), "");

  EXPECT_EQ(Run({"--count", "2", folder_ / "shot.bmp"}), kCaptureBadArguments);
  EXPECT_EQ(Err(), "lumigrab-capture: with --count above 1, OUTPUT must contain {} for the "
                   "picture's number\nTry 'lumigrab-capture --help' for more.\n");

  // A file that exists but holds something else, as when the user names the wrong path.
  WriteText(folder_ / "cable", "not a cable");
  EXPECT_EQ(Run({"--virtual-cable", folder_ / "cable", folder_ / "shot.bmp"}), kCaptureFailed);
  EXPECT_EQ(Err(), "lumigrab-capture: " + (folder_ / "cable") + " is not a virtual cable file\n");
  // The refusal has to come before anything is written, or a mistyped path would cost the user
  // that file.
  EXPECT_EQ(ReadText(folder_ / "cable"), "not a cable");
}

}  // namespace

}  // namespace lumigrab
