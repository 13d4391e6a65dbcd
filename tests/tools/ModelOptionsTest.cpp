// --model, --full, --any-address and --listen on the tools' command lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/capture/CaptureCommand.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

using enum CalculatorModel;

TEST(ModelOptions, EachModelIsNamedAsTheUserTypesIt) {
  struct Case {
    const char* name;
    CalculatorModel model;
  };
  const Case cases[] = {{"auto", kAuto}, {"ti92", kTi92},   {"ti92plus", kTi92Plus},
                        {"v200", kVoyage200}, {"ti89", kTi89}, {"ti89t", kTi89Titanium}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CaptureCommand capture =
        ParseCaptureCommand({"--demo", "--request-screen", "--model", c.name, "x.bmp"});
    ASSERT_EQ(capture.action, CaptureCommand::Action::kRun) << capture.error;
    EXPECT_EQ(capture.options.backend.model, c.model);
    const VirtualCalculatorCommand device = ParseVirtualCalculatorCommand({"--cable", "c", "--model", c.name});
    ASSERT_EQ(device.action, VirtualCalculatorCommand::Action::kRun) << device.error;
    EXPECT_EQ(device.options.model, c.model);
  }
  const CaptureCommand plain = ParseCaptureCommand({"--request-screen", "x.bmp"});
  EXPECT_EQ(plain.options.backend.model, kAuto);
  EXPECT_FALSE(plain.options.full);
  EXPECT_TRUE(ParseCaptureCommand({"--request-screen", "--full", "x.bmp"}).options.full);
  EXPECT_TRUE(ParseCaptureCommand({"--request-screen", "--full", "--model=ti89", "--record", "r.gif"})
                  .options.full);
  const VirtualCalculatorCommand listener =
      ParseVirtualCalculatorCommand({"--cable", "c", "--listen", "--any-address"});
  EXPECT_TRUE(listener.options.listen);
  EXPECT_TRUE(listener.options.anyAddress);
  EXPECT_EQ(listener.options.model, kAuto);
  EXPECT_FALSE(ParseVirtualCalculatorCommand({"--cable", "c"}).options.listen);
}

TEST(ModelOptions, SaysWhatIsWrong) {
  const std::string names =
      "--model needs auto, ti92, ti92plus, v200, ti89, ti89t, ti73, ti82, ti83, ti83plus, ti84plus, ti85, ti86, "
      "ti84pluscse, ti84plusce, ti83premiumce, ti82advanced, ti84plust or nspire";
  struct Case {
    std::vector<std::string> words;
    std::string error;
  };
  const Case cases[] = {
      {{"--request-screen", "--model", "ti99", "x.bmp"}, names},
      {{"--request-screen", "--model", "TI-89", "x.bmp"}, names},  // any case, but the option's own name
      {{"--request-screen", "--model=", "x.bmp"}, names},
      {{"--model", "ti89", "x.bmp"}, "--model goes with --request-screen"},
      {{"--full", "x.bmp"}, "--full goes with --request-screen"},
      {{"--request-screen", "--full=yes", "x.bmp"}, "--full takes no value"},
  };
  for (const Case& c : cases) {
    const CaptureCommand command = ParseCaptureCommand(c.words);
    EXPECT_EQ(command.action, CaptureCommand::Action::kError) << ::testing::PrintToString(c.words);
    EXPECT_EQ(command.error, c.error) << ::testing::PrintToString(c.words);
  }
  const VirtualCalculatorCommand device = ParseVirtualCalculatorCommand({"--cable", "c", "--model", "ti99"});
  EXPECT_EQ(device.action, VirtualCalculatorCommand::Action::kError);
  EXPECT_EQ(device.error, names);
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--cable", "c", "--listen=1"}).action,
            VirtualCalculatorCommand::Action::kError);
}

TEST(ModelOptions, TheUserIsToldWhoAnswered) {
  struct Case {
    CalculatorModel asked, answered;
    bool exactly;  // whether the link named the model itself, or only its ids
    const char* text;
  };
  const Case cases[] = {
      {kAuto, kTi92, true, "TI-92 answered"},
      // The ids a TI-89 and a Titanium share cannot tell them apart.
      {kAuto, kTi89, false, "TI-89 or TI-89 Titanium answered"},
      {kAuto, kTi92Plus, false, "TI-92 Plus or Voyage 200 answered"},
      // Nor those of a TI-83 Plus and a TI-84 Plus whose version did not tell.
      {kAuto, kTi83Plus, false, "TI-83 Plus or TI-84 Plus answered"},
      {kAuto, kTi84Plus, true, "TI-84 Plus answered"},
      {kAuto, kTi86, true, "TI-86 answered"},
      // A link that knows its calculator (the Titanium's own USB port) names it alone.
      {kAuto, kTi89Titanium, true, "TI-89 Titanium answered"},
      {kTi89Titanium, kTi89Titanium, true, "TI-89 Titanium answered"},
      {kVoyage200, kVoyage200, true, "Voyage 200 answered"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnsweredText(c.asked, c.answered, c.exactly), c.text);
}

// virtual-ti92 plays a calculator on the link port: a model that has only
// its own USB port is a usage error that says so.
TEST(ModelOptions, VirtualCalculatorRefusesAModelWithoutALinkPort) {
  const VirtualCalculatorCommand command = ParseVirtualCalculatorCommand({"--cable", "c", "--model", "ti84plusce"});
  EXPECT_EQ(command.action, VirtualCalculatorCommand::Action::kError);
  EXPECT_NE(command.error.find("the TI-84 Plus CE is a model the link cannot reach"), std::string::npos)
      << command.error;
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--cable", "c", "--model", "ti86"}).options.model, kTi86);
}

}  // namespace

}  // namespace lumigrab
