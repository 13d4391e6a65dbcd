// lumigrab-capture's capture loop on the calculator model (no threads, no
// waiting): pictures saved, errors, rests, waits that run out.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "image/Png.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/CaptureRunFixture.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

TEST_F(CaptureRun, SavesEachPictureUnderItsNumber) {
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 3);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend_.Calculator().Send(transfers);

  EXPECT_EQ(Run({"--count", "2", folder_ / "shot{}.bmp"}), kCaptureDone);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Waiting to recieve...", "Recieving a 1 layer picture...",
                            "Recieving a 1 layer picture...Done", "Waiting to recieve...",
                            "Recieving a 3 layer picture...", "Recieving a 3 layer picture...Done",
                            "Waiting to recieve..."}));
  EXPECT_EQ(saved_.str(), (folder_ / "shot1.bmp") + "\n" + (folder_ / "shot2.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot1.bmp")), NearestGreys(AllGreys(), 1));
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot2.bmp")), NearestGreys(AllGreys(), 3));
}

TEST_F(CaptureRun, WritesThePictureItselfToStandardOutput) {
  struct Case {
    std::vector<std::string> formatWords;
    std::function<std::vector<uint8_t>(const Picture&)> encode;
  };
  for (const Case& c : {Case{{}, [](const Picture& p) { return EncodeBmp(p); }},
                        Case{{"--format", "png"}, [](const Picture& p) { return EncodePng(p); }}}) {
    saved_.str("");
    backend_.Calculator().Send(EncodeTransfer(AllGreys(), 2));
    std::vector<std::string> words = c.formatWords;
    words.push_back("-");
    EXPECT_EQ(Run(words), kCaptureDone);
    const std::vector<uint8_t> expected = c.encode(NearestGreys(AllGreys(), 2));
    // The bytes and nothing else: no file name among them.
    EXPECT_EQ(saved_.str(), std::string(expected.begin(), expected.end()))
        << ::testing::PrintToString(words);
  }
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(CaptureRun, FormatOverridesTheSuffix) {
  backend_.Calculator().Send(EncodeTransfer(AllGreys(), 3));
  EXPECT_EQ(Run({"--format", "png", folder_ / "shot.bmp"}), kCaptureDone);
  EXPECT_EQ(ReadBytes(folder_ / "shot.bmp"), EncodePng(NearestGreys(AllGreys(), 3)));
  EXPECT_EQ(saved_.str(), (folder_ / "shot.bmp") + "\n");
}

// A standard output that takes nothing, as when the reader of a pipe is gone.
TEST_F(CaptureRun, ReportsAStandardOutputThatFails) {
  backend_.Calculator().Send(EncodeTransfer(AllGreys(), 1));
  saved_.setstate(std::ios::badbit);
  EXPECT_EQ(Run({"-"}), kCaptureFailed);
  EXPECT_EQ(LogLines()[3], "lumigrab-capture: writing the picture to standard output failed");
}

TEST_F(CaptureRun, AnErrorDoesNotCountAsAPicture) {
  std::vector<uint8_t> transfers = {'D', 'S', 4};  // rejected
  const std::vector<uint8_t> good = EncodeTransfer(AllGreys(), 2);
  transfers.insert(transfers.end(), good.begin(), good.end());
  // The calculator is quiet a moment before the next transfer, as after an error.
  backend_.Calculator().Send(transfers, {BitFault{.bit = 3 * 8, .stallSteps = 20}});

  EXPECT_EQ(Run({folder_ / "shot.bmp"}), kCaptureDone);
  EXPECT_EQ(LogLines()[1], "Error recieving picture");
  EXPECT_EQ(LogLines()[4], "Recieving a 2 layer picture...Done");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "shot.bmp")), NearestGreys(AllGreys(), 2));
}

// The rest after an error lets the calculator give up; after a whole picture
// the next transfer may follow at once, so there is none.
TEST_F(CaptureRun, RestsOnlyAfterAnError) {
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  for (const std::vector<uint8_t>& next :
       {std::vector<uint8_t>{'D', 'S', 0}, EncodeTransfer(AllGreys(), 2), EncodeTransfer(AllGreys(), 3)})
    transfers.insert(transfers.end(), next.begin(), next.end());
  const size_t afterError = EncodeTransfer(AllGreys(), 1).size() + 3;
  backend_.Calculator().Send(transfers, {BitFault{.bit = afterError * 8, .stallSteps = 20}});

  EXPECT_EQ(Run({"--count", "3", folder_ / "shot{}.bmp"}), kCaptureDone);
  EXPECT_EQ(pauses_, std::vector<int>{kResultPauseMs});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "Waiting to recieve...", "Recieving a 1 layer picture...",
                            "Recieving a 1 layer picture...Done", "Waiting to recieve...",
                            "Error recieving picture", "Waiting to recieve...",
                            "Recieving a 2 layer picture...", "Recieving a 2 layer picture...Done",
                            "Waiting to recieve...", "Recieving a 3 layer picture...",
                            "Recieving a 3 layer picture...Done", "Waiting to recieve..."}));
}

// Idle lines are looked at now and then, not polled through byte time-outs.
TEST_F(CaptureRun, LooksAtIdleLinesOnlyNowAndThen) {
  EXPECT_EQ(Run({"--wait", "0.2", folder_ / "shot.bmp"}), kCaptureWaitedOut);
  EXPECT_GT(backend_.Accesses(), 0u);
  EXPECT_LT(backend_.Accesses(), static_cast<uint64_t>(kPollLimit));
}

TEST(CaptureRunOnASlowPort, TheWaitEndsATransferInProgress) {
  TempFolder folder;
  SlowBackend backend;
  backend.Calculator().Send(EncodeTransfer(AllGreys(), 3));  // would take ten minutes here
  std::ostringstream log, saved;
  std::vector<int> pauses;
  const CaptureCommand command = ParseCaptureCommand({"--wait", "0.3", folder / "shot.bmp"});
  EXPECT_EQ(RunCaptureOn(command.options, backend, log, saved, [&](int ms) { pauses.push_back(ms); }),
            kCaptureWaitedOut);
  // Past the wait nothing more is read from the port, and no rest outlasts it.
  EXPECT_LT(backend.Accesses(), static_cast<uint64_t>(kPollLimit));
  for (const int pause : pauses) EXPECT_LE(pause, 300);
  EXPECT_NE(log.str().find("lumigrab-capture: 0 of 1 pictures arrived within 0.3 s\n"),
            std::string::npos)
      << log.str();
}

TEST(CaptureRunOnAVirtualCable, EndsWhenTheCableFileIsCutShort) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  const auto backend = VirtualCableRegisters::Open(path, error);
  ASSERT_TRUE(backend) << error;
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  std::ostringstream log, saved;
  const CaptureCommand command = ParseCaptureCommand({"--virtual-cable", path, folder / "shot.bmp"});
  EXPECT_EQ(RunCaptureOn(command.options, *backend, log, saved, [](int) {}), kCaptureFailed);
  EXPECT_EQ(log.str(), "Waiting to recieve...\nlumigrab-capture: the virtual cable " + path +
                           " was truncated\n");
}

TEST_F(CaptureRun, GivesUpWhenTheWaitIsOver) {
  EXPECT_EQ(Run({"--wait", "0.05", folder_ / "shot.bmp"}), kCaptureWaitedOut);
  EXPECT_EQ(LogLines().front(), "Waiting to recieve...");
  EXPECT_EQ(LogLines().back(), "lumigrab-capture: 0 of 1 pictures arrived within 0.05 s");
  EXPECT_TRUE(folder_.Names().empty());
}

// A name that cannot be written is refused before the calculator is looked
// at, so the picture it sends stays for a run that can save it.
TEST_F(CaptureRun, RefusesAnOutputThatCannotBeWrittenBeforeAnyPicture) {
  backend_.Calculator().Send(EncodeTransfer(AllGreys(), 1));
  const std::string path = folder_ / "gone/shot{}.bmp";
  EXPECT_EQ(Run({"--count", "2", path}), kCaptureFailed);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"lumigrab-capture: cannot create file " +
                                                 (folder_ / "gone/shot1.bmp") +
                                                 ": No such file or directory"});
  EXPECT_EQ(saved_.str(), "");
  EXPECT_EQ(backend_.Accesses(), 0u);
}

// A picture that cannot be saved for a reason only the write finds (here
// the folder goes away while the capture waits) still stops the run.
TEST_F(CaptureRun, StopsWhenAPictureCannotBeSaved) {
  std::filesystem::create_directory(folder_ / "going");
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 1);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 1);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend_.Calculator().Send(transfers);
  const CaptureCommand command = ParseCaptureCommand({"--count", "2", folder_ / "going/shot{}.bmp"});
  ASSERT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
  // The folder goes once the first picture is saved, before the second arrives.
  struct RemovingStream : std::stringbuf {
    explicit RemovingStream(std::string folder) : folder_(std::move(folder)) {}
    int sync() override {
      std::filesystem::remove_all(folder_);
      return 0;
    }
    std::string folder_;
  } removing(folder_ / "going");
  std::ostream saved(&removing);
  EXPECT_EQ(RunCaptureOn(command.options, backend_, log_, saved, [](int) {}), kCaptureFailed);
  EXPECT_NE(log_.str().find("lumigrab-capture: cannot create file " + (folder_ / "going/shot2.bmp") +
                            ": No such file or directory\n"),
            std::string::npos)
      << log_.str();
  EXPECT_EQ(removing.str(), (folder_ / "going/shot1.bmp") + "\n");
}

// A port that cannot be reached, as the window would report it.
class RefusingBackend : public ModelRegisters {
 public:
  std::string Claim(uint16_t) override { return "no parallel port at 0x278"; }
};

TEST(CaptureRunOnAPort, ReportsAPortItCannotReach) {
  TempFolder folder;
  RefusingBackend backend;
  std::ostringstream log, saved;
  const CaptureCommand command = ParseCaptureCommand({"--port", "lpt2", folder / "shot.bmp"});
  EXPECT_EQ(RunCaptureOn(command.options, backend, log, saved, [](int) {}), kCaptureFailed);
  EXPECT_EQ(log.str(), "No access to LPT2: no parallel port at 0x278\n");
}

}  // namespace

}  // namespace lumigrab
