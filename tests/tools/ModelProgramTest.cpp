// lumigrab-capture --request-screen --model on the demo calculator made as
// each model: who answered, and the visible screen in the file.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "image/PictureRegion.h"
#include "image/ScreenPicture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

class ModelProgram : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE_TOOL);
    return RunTool(args, folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }

  TempFolder folder_;
};

// The TI-92, TI-92 Plus and Voyage 200 answer with the picture the demo
// would send next; every other model with a screen drawn for it, of its own
// size and kind, as its own link gives it (a CE's colours, a TI-Nspire's greys).
TEST_F(ModelProgram, TheDemoAnswersAsEachModelWithItsVisibleScreen) {
  struct Case {
    std::vector<std::string> words;  // besides --demo --request-screen OUTPUT
    const char* answered;
    CalculatorModel drawn;  // whose own screen it sends; kAuto: the demo's picture
    int width, height;
  };
  using M = CalculatorModel;
  const Case cases[] = {
      {{"--model", "ti89"}, "TI-89 answered", M::kTi89, 160, 100},
      {{"--model", "ti89t", "--full"}, "TI-89 Titanium answered", M::kTi89Titanium, 240, 128},
      {{"--model", "v200"}, "Voyage 200 answered", M::kAuto, 240, 128},
      {{"--model", "ti92"}, "TI-92 answered", M::kAuto, 240, 128},
      {{}, "TI-92 answered", M::kAuto, 240, 128},  // auto, and the demo a TI-92
      {{"--model", "ti84plusce"}, "TI-84 Plus CE answered", M::kTi84PlusCe, 320, 240},
      {{"--model", "ti84pluscse"}, "TI-84 Plus C Silver Edition answered", M::kTi84PlusCse, 320, 240},
      {{"--model", "nspire"}, "TI-Nspire answered", M::kNspire, 320, 240},
      {{"--model", "ti84plus"}, "TI-84 Plus answered", M::kTi84Plus, 96, 64},
      {{"--model", "ti84plust"}, "TI-84 Plus T answered", M::kTi84PlusT, 96, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answered);
    std::vector<std::string> words = {"--demo", "--request-screen"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    words.push_back(folder_ / "screen.bmp");
    ASSERT_EQ(Run(words), kCaptureDone) << Err();
    EXPECT_EQ(Err(), "Requesting the screen...\nRequesting the screen...Done\n" +
                         std::string(c.answered) + "\n");
    const Picture screen = c.drawn == M::kAuto ? NearestGreys(SampleScreens()[0].picture, 1)
                                               : ScreenPicture(ModelSampleScreen(CalculatorRowOf(c.drawn)));
    const std::vector<uint8_t> bmp = ReadBytes(folder_ / "screen.bmp");
    EXPECT_EQ(DecodeBmp(bmp), PictureOnCanvas(screen, c.width, c.height));
  }
}

// Standard output holds what the file would: the visible screen, enlarged too.
TEST_F(ModelProgram, StandardOutputHoldsTheVisibleScreen) {
  for (const char* format : {"bmp", "png"}) {
    SCOPED_TRACE(format);
    const std::string file = folder_ / (std::string("screen.") + format);
    ASSERT_EQ(Run({"--demo", "--request-screen", "--model", "ti89", "--scale", "2", file}),
              kCaptureDone)
        << Err();
    ASSERT_EQ(Run({"--demo", "--request-screen", "--model", "ti89", "--scale", "2", "--format",
                   format, "-"}),
              kCaptureDone)
        << Err();
    EXPECT_EQ(ReadBytes(folder_ / "out.txt"), ReadBytes(file));
  }
  EXPECT_EQ(ReadBytes(folder_ / "screen.bmp").size(), 54u + 960u * 200u);  // 320 x 200
}

TEST_F(ModelProgram, ABadModelIsABadArgument) {
  EXPECT_EQ(Run({"--demo", "--request-screen", "--model", "ti99", folder_ / "s.bmp"}),
            kCaptureBadArguments);
  EXPECT_EQ(Err(), "lumigrab-capture: --model needs auto, ti92, ti92plus, v200, ti89, ti89t, ti73, ti82, ti83, "
                   "ti83plus, ti84plus, ti85, ti86, ti84pluscse, ti84plusce, ti83premiumce, ti82advanced, "
                   "ti84plust or nspire\n"
                   "Try 'lumigrab-capture --help' for more.\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "s.bmp"));
}

}  // namespace

}  // namespace lumigrab
