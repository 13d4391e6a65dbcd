// virtual-ti92 and lumigrab-capture in two processes on one virtual cable, as
// a user would run them, at the cable's own speed: its paced polls give the
// calculator about 1.5 s for each step, as a real cable does, which holds on
// a busy machine. The capture waits generously, and nothing is timed.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "link/virtual/VirtualCable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

// Writes the test screen in one of the formats virtual-ti92 reads.
std::string WriteScreen(const TempFolder& folder, const std::string& format) {
  const std::string path = folder / ("screen." + format);
  if (format == "bmp") {
    WriteBytes(path, EncodeBmp(AllGreys()));
  } else if (format == "pgm") {
    WriteText(path, Pgm(AllGreys()));
  } else {
    ToQImage(AllGreys()).save(QString::fromStdString(path));
  }
  return path;
}

class EndToEnd : public ::testing::Test {
 protected:
  // Starts the capture of pictures and waits until it has made the cable.
  void StartCapture(int count = 1) {
    capture_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{CAPTURE_TOOL, "--virtual-cable", Cable(), "--wait", "600",
                                 "--count", std::to_string(count),
                                 folder_ / (count == 1 ? "received.bmp" : "received{}.bmp")},
        folder_ / "capture.out", folder_ / "capture.err");
    for (int i = 0; i < 3000 && !std::filesystem::exists(Cable()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  void StartCalculator(std::vector<std::string> options, int count = 3) {
    options.insert(options.begin(),
                   {VIRTUAL_TI92_TOOL, "--cable", Cable(), "--count", std::to_string(count)});
    calculator_ = std::make_unique<ChildProcess>(options, folder_ / "calculator.out",
                                                 folder_ / "calculator.err");
  }

  // Waits for the capture, then stops the calculator's remaining copies.
  int FinishCapture() {
    const int status = capture_->Wait();
    calculator_->Signal(SIGTERM);
    EXPECT_EQ(calculator_->Wait(), kCalculatorInterrupted) << ReadText(folder_ / "calculator.err");
    std::string error;
    const auto cable = VirtualCable::Open(Cable(), CableEnd::kOnlooker, error);
    EXPECT_TRUE(cable && cable->CalculatorHeld() == 0) << "the calculator left a line held";
    return status;
  }

  std::string Cable() const { return folder_ / "cable"; }
  std::string CaptureLog() const { return ReadText(folder_ / "capture.err"); }
  std::optional<Picture> Received() const { return DecodeBmp(ReadBytes(folder_ / "received.bmp")); }

  TempFolder folder_;
  std::unique_ptr<ChildProcess> capture_;
  std::unique_ptr<ChildProcess> calculator_;
};

TEST_F(EndToEnd, EachLayerCountArrivesPixelForPixel) {
  struct Case {
    int layers;
    const char* format;
  };
  for (const Case c : {Case{1, "pgm"}, Case{2, "bmp"}, Case{3, "png"}}) {
    SCOPED_TRACE(std::to_string(c.layers) + " layers from " + c.format);
    std::filesystem::remove(folder_ / "received.bmp");
    StartCapture();
    StartCalculator({"--image", WriteScreen(folder_, c.format), "--layers", std::to_string(c.layers),
                     "--interval", "2"});
    ASSERT_EQ(FinishCapture(), kCaptureDone) << CaptureLog();
    const std::string done = "Recieving a " + std::to_string(c.layers) + " layer picture...Done\n";
    EXPECT_NE(CaptureLog().find(done), std::string::npos) << CaptureLog();
    EXPECT_EQ(Received(), NearestGreys(AllGreys(), c.layers));
  }
}

TEST_F(EndToEnd, AfterAFaultyTransferTheNextPictureStillArrives) {
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    int layers;
    const char* interval;
  };
  const Case cases[] = {
      {"rejected header", {"--header", "68,83,4", "--stop-after", "3"}, 1, "3"},
      {"transfer cut short", {"--stop-after", "1000"}, 1, "3"},
      // The next transfer starts while the PC still waits for the cut one's
      // next byte: the two must not make one picture.
      {"transfer cut short and the next begun at once", {"--stop-after", "2000"}, 1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ / "received.bmp");
    StartCapture();
    std::vector<std::string> options = c.faults;
    for (const std::string& option :
         {std::string("--image"), WriteScreen(folder_, "png"), std::string("--layers"),
          std::to_string(c.layers), std::string("--interval"), std::string(c.interval)})
      options.push_back(option);
    StartCalculator(options);
    ASSERT_EQ(FinishCapture(), kCaptureDone) << CaptureLog();
    const std::string log = CaptureLog();
    const size_t error = log.find("Error recieving picture\nWaiting to recieve...\n");
    const size_t done = log.find("Recieving a " + std::to_string(c.layers) + " layer picture...Done\n");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_NE(done, std::string::npos) << log;
    EXPECT_LT(error, done) << log;
    EXPECT_EQ(Received(), NearestGreys(AllGreys(), c.layers));
  }
}

// A PC that saves a picture and is straight back for the next: none is lost.
TEST_F(EndToEnd, BackToBackPicturesAllArrive) {
  constexpr int kPictures = 5;
  StartCapture(kPictures);
  StartCalculator({"--image", WriteScreen(folder_, "png"), "--layers", "3", "--interval", "0"},
                  kPictures);
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << CaptureLog();
  EXPECT_EQ(calculator_->Wait(), kCalculatorDone) << ReadText(folder_ / "calculator.out");
  for (int i = 1; i <= kPictures; ++i)
    EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / ("received" + std::to_string(i) + ".bmp"))),
              NearestGreys(AllGreys(), 3))
        << "picture " << i;
}

TEST_F(EndToEnd, ASecondCalculatorIsRefusedAndAKilledOneLeavesNothingHeld) {
  StartCalculator({"--interval", "0"}, 1000);  // waits for a PC, holding its first line
  std::string error;
  std::unique_ptr<VirtualCable> onlooker;
  for (int i = 0; i < 3000 && !(onlooker && onlooker->CalculatorHeld() != 0); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!onlooker) onlooker = VirtualCable::Open(Cable(), CableEnd::kOnlooker, error);
  }
  ASSERT_TRUE(onlooker && onlooker->CalculatorHeld() != 0) << error;

  const auto second = [&] {
    return RunTool({VIRTUAL_TI92_TOOL, "--cable", Cable(), "--count", "1"}, folder_ / "second.out",
                   folder_ / "second.err");
  };
  EXPECT_EQ(second(), kCalculatorFailed);
  EXPECT_EQ(ReadText(folder_ / "second.err"),
            "virtual-ti92: the virtual cable " + Cable() + " is already in use by another calculator\n");

  calculator_->Signal(SIGKILL);
  calculator_->Wait();
  EXPECT_NE(onlooker->CalculatorHeld(), 0) << "a killed calculator cannot let go itself";
  // A PC already there answers the held line, until the next calculator lets go of it.
  StartCapture();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  StartCalculator({"--layers", "1", "--image", WriteScreen(folder_, "bmp")}, 1);
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << CaptureLog();
  EXPECT_EQ(calculator_->Wait(), kCalculatorDone);
  EXPECT_EQ(Received(), NearestGreys(AllGreys(), 1));
}

TEST_F(EndToEnd, BothEndsEndCleanlyWhenTheCableFileIsCutShort) {
  StartCapture(2);
  StartCalculator({"--interval", "0"}, 1000);
  // Cut short in the middle of a transfer.
  for (int i = 0; i < 3000 && CaptureLog().find("Recieving") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(CaptureLog().find("Recieving"), std::string::npos) << CaptureLog();
  ASSERT_EQ(truncate(Cable().c_str(), 0), 0);

  const std::string lost = "the virtual cable " + Cable() + " was truncated\n";
  EXPECT_EQ(capture_->Wait(), kCaptureFailed);
  EXPECT_NE(CaptureLog().find("lumigrab-capture: " + lost), std::string::npos) << CaptureLog();
  EXPECT_EQ(calculator_->Wait(), kCalculatorFailed);
  EXPECT_EQ(ReadText(folder_ / "calculator.err"), "virtual-ti92: " + lost);
}

// The slowest port the option allows: a transfer that would take most of a
// minute at that pace still ends when --wait runs out, and a recording when
// it is stopped, with nothing saved. Past that, the option is refused.
TEST_F(EndToEnd, TheSlowestAccessStillEndsWithTheWaitOrAStop) {
  ASSERT_EQ(RunTool({CAPTURE_TOOL, "--virtual-cable", Cable(), "--access-time", "5000000", "--wait", "1",
                     folder_ / "x.bmp"},
                    folder_ / "capture.out", folder_ / "capture.err"),
            kCaptureBadArguments);
  EXPECT_EQ(CaptureLog(),
            "lumigrab-capture: --access-time is at most 75 microseconds: a byte's 20000 polls would "
            "otherwise outlast the calculator's wait of 1.5 s\nTry 'lumigrab-capture --help' for more.\n");

  const auto startedReceiving = [this] {
    // The guard only keeps a broken tool from holding the test.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (CaptureLog().find("Recieving a 3 layer picture...\n") == std::string::npos) {
      if (std::chrono::steady_clock::now() > guard) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  for (const bool record : {false, true}) {
    SCOPED_TRACE(record ? "a recording stopped" : "a wait that runs out");
    std::vector<std::string> words = {CAPTURE_TOOL, "--virtual-cable", Cable(), "--access-time", "75"};
    if (record) {
      words.insert(words.end(), {"--record", folder_ / "r.gif"});
    } else {
      words.insert(words.end(), {"--wait", "5", folder_ / "received.bmp"});
    }
    capture_ = std::make_unique<ChildProcess>(words, folder_ / "capture.out", folder_ / "capture.err");
    StartCalculator({"--interval", "0"}, 1);
    ASSERT_TRUE(startedReceiving()) << CaptureLog();
    if (record) capture_->Signal(SIGTERM);
    EXPECT_EQ(capture_->Wait(), kCaptureWaitedOut) << CaptureLog();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "received.bmp"));
    // Left half-way, the calculator gives up on the transfer.
    EXPECT_EQ(calculator_->Wait(), kCalculatorTimedOut) << ReadText(folder_ / "calculator.err");
  }
}

TEST(VirtualTi92Program, ExplainsBadArgumentsAndUnreadablePictures) {
  TempFolder folder;
  const auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), VIRTUAL_TI92_TOOL);
    return RunTool(args, folder / "out.txt", folder / "err.txt");
  };
  EXPECT_EQ(run({"--help"}), kCalculatorDone);
  EXPECT_EQ(ReadText(folder / "out.txt").rfind("Usage: virtual-ti92", 0), 0u);
  EXPECT_EQ(run({"--cable", folder / "cable", "--layers", "5"}), kCalculatorBadArguments);
  EXPECT_EQ(ReadText(folder / "err.txt"),
            "virtual-ti92: --layers needs 1, 2 or 3\nTry 'virtual-ti92 --help' for more.\n");
  WriteText(folder / "notes.png", "no picture here");
  EXPECT_EQ(run({"--cable", folder / "cable", "--image", folder / "notes.png"}), kCalculatorFailed);
  EXPECT_EQ(ReadText(folder / "err.txt").rfind("virtual-ti92: cannot read the picture ", 0), 0u);

  // A pipe nobody writes to is refused, not waited on; a folder is said to be one.
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  EXPECT_EQ(run({"--cable", folder / "cable", "--image", folder / "pipe.png"}), kCalculatorFailed);
  EXPECT_EQ(ReadText(folder / "err.txt"),
            "virtual-ti92: cannot read the picture " + (folder / "pipe.png") + ": it is not a regular file\n");
  EXPECT_EQ(run({"--cable", folder / "cable", "--image", folder.Path().string()}), kCalculatorFailed);
  EXPECT_EQ(ReadText(folder / "err.txt"),
            "virtual-ti92: cannot read the picture " + folder.Path().string() + ": it is a folder\n");
}

}  // namespace

}  // namespace lumigrab
