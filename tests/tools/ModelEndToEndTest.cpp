// The screen request of each model across two processes: virtual-ti92
// --listen made as one calculator on one end of a virtual cable,
// lumigrab-capture on the other, as a user runs them.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "image/PictureRegion.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

class ModelEndToEnd : public ::testing::Test {
 protected:
  // virtual-ti92 --listen with these options, once it says it listens.
  std::unique_ptr<ChildProcess> Listen(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {VIRTUAL_TI92_TOOL, "--cable", cable_, "--listen"};
    argv.insert(argv.end(), options.begin(), options.end());
    auto calculator = std::make_unique<ChildProcess>(argv, folder_ / "calculator.out",
                                                     folder_ / "calculator.err");
    // The guard only keeps a broken tool from holding the test.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (CalculatorOut().find("Listening for screen requests") == std::string::npos) {
      if (std::chrono::steady_clock::now() > guard) {
        ADD_FAILURE() << "virtual-ti92 never listened: " << ReadText(folder_ / "calculator.err");
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return calculator;
  }
  int Capture(std::vector<std::string> args) {
    args.insert(args.begin(), {CAPTURE_TOOL, "--virtual-cable", cable_});
    return RunTool(args, folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }
  std::string CalculatorOut() const { return ReadText(folder_ / "calculator.out"); }

  TempFolder folder_;
  const std::string cable_ = folder_ / "cable";
};

TEST_F(ModelEndToEnd, EachCalculatorAnswersAsItsModel) {
  struct Case {
    std::vector<std::string> calculator;  // virtual-ti92's options
    std::vector<std::string> capture;     // lumigrab-capture's, besides the cable
    int status;
    std::string lastLine;  // of the capture's standard error
    int width = 0, height = 0;  // of the saved screen
  };
  const Case cases[] = {
      {{"--model", "ti89"}, {}, kCaptureDone, "TI-89 or TI-89 Titanium answered", 160, 100},
      {{}, {}, kCaptureDone, "TI-92 answered", 240, 128},
      {{"--model", "ti92", "--any-address"}, {}, kCaptureDone, "TI-92 answered", 240, 128},
      {{"--model", "v200"}, {"--model", "v200"}, kCaptureDone, "Voyage 200 answered", 240, 128},
      {{"--model", "ti89t"}, {"--model", "ti89t", "--full"}, kCaptureDone,
       "TI-89 Titanium answered", 240, 128},
      {{"--model", "ti92"}, {"--model", "ti89"}, kCaptureFailed,
       "lumigrab-capture: the TI-89 did not answer the screen request; try --model auto"},
      // Asked again and again, as --wait has it, to no avail.
      {{"--model", "ti92"}, {"--model", "ti89", "--wait", "5"}, kCaptureWaitedOut,
       "lumigrab-capture: no screen arrived within 5 s: the TI-89 did not answer the screen request; try "
       "--model auto"},
      // The models with a link port beyond the 68k family, each at its own size.
      {{"--model", "ti73"}, {}, kCaptureDone, "TI-73 answered", 96, 64},
      {{"--model", "ti82"}, {}, kCaptureDone, "TI-82 answered", 96, 64},
      {{"--model", "ti83"}, {"--model", "ti83"}, kCaptureDone, "TI-83 answered", 96, 64},
      {{"--model", "ti83plus"}, {}, kCaptureDone, "TI-83 Plus answered", 96, 64},
      {{"--model", "ti84plus"}, {"--model", "ti84plus"}, kCaptureDone, "TI-84 Plus answered", 96, 64},
      {{"--model", "ti84plus"}, {}, kCaptureDone, "TI-84 Plus answered", 96, 64},
      {{"--model", "ti85"}, {"--model", "ti85"}, kCaptureDone, "TI-85 answered", 128, 64},
      {{"--model", "ti86"}, {}, kCaptureDone, "TI-86 answered", 128, 64},
      {{"--model", "ti85"}, {"--model", "ti86"}, kCaptureFailed,
       "lumigrab-capture: the TI-86 did not answer the screen request; try --model auto"},
      {{"--model", "ti84plus"}, {"--model", "ti84plusce"}, kCaptureFailed,
       "lumigrab-capture: the TI-84 Plus CE is a model the link cannot reach: it gives its screen only "
       "through its own USB port; plug it into the PC by USB and use --cable directlink"},
  };
  // virtual-ti92 answers with its three-layer test screen reduced to one layer.
  const Picture screen = NearestGreys(SampleScreens()[2].picture, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.calculator) + " " + ::testing::PrintToString(c.capture));
    std::filesystem::remove(folder_ / "screen.bmp");
    const auto calculator = Listen(c.calculator);
    // A calculator that answers gets time to on a busy machine; one that
    // never will is waited for as long as a calculator takes to answer.
    std::vector<std::string> words = {"--request-screen"};
    if (c.status == kCaptureDone) words.insert(words.end(), {"--wait", "30"});
    words.insert(words.end(), c.capture.begin(), c.capture.end());
    words.push_back(folder_ / "screen.bmp");
    ASSERT_EQ(Capture(words), c.status) << Err();
    EXPECT_NE(Err().find(c.lastLine + "\n"), std::string::npos) << Err();
    if (c.status == kCaptureDone) {
      const std::vector<uint8_t> bmp = ReadBytes(folder_ / "screen.bmp");
      EXPECT_EQ(DecodeBmp(bmp), PictureOnCanvas(screen, c.width, c.height));
    } else {
      EXPECT_FALSE(std::filesystem::exists(folder_ / "screen.bmp"));
    }
    // Stopping is how a listening calculator ends.
    calculator->Signal(SIGTERM);
    EXPECT_EQ(calculator->Wait(), kCalculatorDone) << ReadText(folder_ / "calculator.err");
    if (c.status == kCaptureDone) {
      EXPECT_NE(CalculatorOut().find("Screen requests: 1 answered"), std::string::npos)
          << CalculatorOut();
    }
  }
}

// A calculator plugged in only once the request has failed: with --wait the
// request is made again, and the screen arrives.
TEST_F(ModelEndToEnd, WithWaitACalculatorPluggedInLateIsAskedAgain) {
  ChildProcess capture({CAPTURE_TOOL, "--virtual-cable", cable_, "--request-screen", "--wait", "600",
                        folder_ / "screen.bmp"},
                       folder_ / "out.txt", folder_ / "err.txt");
  // The guard only keeps a broken tool from holding the test.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (Err().find("lumigrab-capture: the calculator did not take the screen request\n") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto calculator = Listen({});
  EXPECT_EQ(capture.Wait(), kCaptureDone) << Err();
  EXPECT_TRUE(Err().ends_with("Requesting the screen...Done\nTI-92 answered\n")) << Err();
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen.bmp")), NearestGreys(SampleScreens()[2].picture, 1));
  calculator->Signal(SIGTERM);
  EXPECT_EQ(calculator->Wait(), kCalculatorDone) << ReadText(folder_ / "calculator.err");
}

// The calculator that answered auto is remembered in the settings file and
// asked first at the next start; when another is there now, auto looks
// again and finds it.
TEST_F(ModelEndToEnd, AutoRemembersTheCalculatorAndFindsAnotherOneInItsPlace) {
  const std::string config = folder_ / "config";
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string was = before ? before : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const char* model : {"ti85", "ti83", "ti83"}) {
    SCOPED_TRACE(model);
    const auto calculator = Listen({"--model", model});
    EXPECT_EQ(Capture({"--request-screen", "--wait", "30", folder_ / "screen.bmp"}), kCaptureDone) << Err();
    EXPECT_NE(ReadText(std::filesystem::path(config) / "Lumigrab.ini").find(std::string("Calculator=") + model),
              std::string::npos);
    calculator->Signal(SIGTERM);
    EXPECT_EQ(calculator->Wait(), kCalculatorDone);
  }
  if (before) setenv("XDG_CONFIG_HOME", was.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(ModelEndToEnd, AListeningCalculatorSendsNothingOfItsOwnAndAnswersAgainAndAgain) {
  const auto calculator = Listen({"--model", "ti89"});
  // Waiting for a transfer gets none.
  EXPECT_EQ(Capture({"--wait", "3", folder_ / "picture.bmp"}), kCaptureWaitedOut) << Err();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "picture.bmp"));
  // Requests are answered for as long as it runs, a recording's included.
  EXPECT_EQ(Capture({"--request-screen", "--model", "ti89", "--count", "2", "--record",
                     folder_ / "r.gif"}),
            kCaptureDone)
      << Err();
  EXPECT_EQ(Capture({"--request-screen", folder_ / "screen.bmp"}), kCaptureDone) << Err();
  calculator->Signal(SIGINT);
  EXPECT_EQ(calculator->Wait(), kCalculatorDone);
  EXPECT_NE(CalculatorOut().find("Screen requests: 3 answered, 3 screens sent in all"),
            std::string::npos)
      << CalculatorOut();
}

}  // namespace

}  // namespace lumigrab
