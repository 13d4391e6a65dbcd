// The window with its menu bar, as a person meets it with a screen reader:
// its menus and keys, its titles and status texts on a calculator's own USB
// port (the fake libusb under the real libraries, the calculator here),
// saving to the pictures folder, zoom, the presenter view, and a window
// that stays alive while a slow frame comes in.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/PngReadBack.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UsbCalculatorEnds.h"
#include "tests/window/DesktopTest.h"
#include "tests/window/SlowCalculator.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

const char* const kNoAnswer = "the TI-84 Plus CE did not answer (is it on, and not busy with another transfer?)";

// The TI-84 Plus CE of the tests of the port list.
UsbCalculatorEnd PlusCe() { return DusbCalculatorEnds()[4]; }

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string Describe(const std::vector<MenuReading>& menus) {
  std::string text;
  for (const MenuReading& menu : menus) {
    text += "  " + menu.name + ":";
    for (const MenuEntry& entry : menu.entries)
      text += " \"" + entry.name + "\"" + (entry.shortcut.empty() ? "" : " " + entry.shortcut) +
              (entry.checked ? " (checked)" : "");
    text += "\n";
  }
  return text.empty() ? "  (no menu bar)\n" : text;
}

std::vector<fs::path> PngFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  return files;
}

class WindowContractTest : public DesktopTest {
 protected:
  // The program on the calculators' own USB port, the fake libusb under it.
  DesktopProgram& StartOnUsb(std::vector<std::string> arguments = {"--cable", "directlink"}) {
    return Start(DesktopProgramOptions(std::move(arguments)).FakeUsb(FAKE_USB_LIBRARY));
  }

  // The entry of an open menu (a popup's, or a menu bar menu's once open) of
  // this name, once it is on the screen.
  Accessible OpenEntry(const std::string& name) {
    Accessible entry;
    PollUntil(
        [&] {
          for (const Accessible& window : program_->Reader().Windows()) {
            const std::string role = window.Role();
            if (role != "popup menu" && role != "menu") continue;
            entry = window.Find([&](const Accessible& a) { return a.Name() == name && a.Role() != "popup menu"; });
            if (entry && entry.Box() && entry.Box()->width > 0) return true;
          }
          return false;
        },
        kDesktopLimit);
    return entry;
  }

  // The menu bar's menu of this name, clicked open.
  bool OpenMenuBarMenu(const std::string& name) {
    const Accessible bar =
        program_->Reader().MainWindow().Find([](const Accessible& a) { return a.Role() == "menu bar"; });
    const Accessible menu = bar.Find([&](const Accessible& a) { return a.Name() == name && a.Role() != "menu bar"; });
    const auto box = menu.Box();
    return box && program_->Click(*box) &&
           PollUntil([&] { return program_->Reader().OpenMenu().has_value(); }, kDesktopLimit);
  }

  // Polls until the status has read expected at some time since the start.
  ::testing::AssertionResult StatusHasRead(const std::string& expected) {
    std::vector<std::string> history;
    const ScreenReader& reader = program_->Reader();
    if (PollUntil(
            [&] {
              history = reader.StatusHistory();
              return std::find(history.begin(), history.end(), expected) != history.end();
            },
            kDesktopLimit))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the status never read \"" << expected << "\"; it read, in order:\n"
                                         << Lines(history) << program_->Report();
  }

  std::string Status() { return program_->Reader().StatusText(); }
};

// Every command in its menu, with its key; the checkable ones unchecked
// while nothing runs, the 1x zoom checked.
TEST_F(WindowContractTest, TheMenuBarListsEveryCommandWithItsKey) {
  DesktopProgram& program = Start(DesktopProgramOptions({"--demo"}));
  const struct {
    const char* menu;
    const char* name;
    const char* key;
    bool checked;
  } expected[] = {
      {"Calculator", "Get screen", "F5", false},  {"Calculator", "Live view", "F6", false},
      {"Calculator", "Record...", "", false},     {"File", "Save...", "Ctrl+S", false},
      {"File", "Save to Pictures", "Ctrl+Shift+S", false},
      {"File", "History...", "Ctrl+H", false},    {"File", "Quit", "Ctrl+Q", false},
      {"Edit", "Copy", "Ctrl+C", false},          {"Edit", "Copy size", "", false},
      {"View", "1\u00D7", "Ctrl+1", true},        {"View", "2\u00D7", "Ctrl+2", false},
      {"View", "3\u00D7", "Ctrl+3", false},       {"View", "4\u00D7", "Ctrl+4", false},
      {"View", "Presenter view", "F11", false},   {"Demo", "Demo calculator", "", false},
      {"Help", "Keys", "", false},                {"Help", "Quick start", "F1", false},
      {"Help", "About Lumigrab", "", false},
  };
  std::vector<MenuReading> menus;
  PollUntil([&] { return !(menus = program.Reader().MenuBar()).empty(); }, kDesktopLimit);
  for (const auto& item : expected) {
    SCOPED_TRACE(std::string(item.menu) + " / " + item.name);
    const MenuEntry* found = nullptr;
    for (const MenuReading& menu : menus)
      for (const MenuEntry& entry : menu.entries)
        if (menu.name == item.menu && entry.name == item.name) found = &entry;
    ASSERT_TRUE(found) << "expected \"" << item.name << "\" in the " << item.menu << " menu; the menu bar read:\n"
                       << Describe(menus);
    EXPECT_EQ(Upper(found->shortcut), Upper(item.key)) << Describe(menus);
    EXPECT_EQ(found->checked, item.checked) << Describe(menus);
  }
}

// The picture names its keys in its tool tip; each button and the list
// have one of their own.
TEST_F(WindowContractTest, TheControlsHaveToolTips) {
  DesktopProgram& program = Start(OnQuietCable());
  const ScreenReader& reader = program.Reader();
  EXPECT_TRUE(Reads("the picture's tool tip", "F5: get the screen \u00B7 F6: live view \u00B7 right-click for more",
                    [&] { return reader.Picture().Description(); }));
  for (const auto& [role, name] : std::vector<std::pair<std::string, std::string>>{
           {"push button", "Save..."}, {"push button", "Close"}, {"combo box", "LPT1"}})
    EXPECT_NE(reader.ToolTip(role, name), "") << name << " has no tool tip\n" << program.Report();
}

// F6 starts the live view: its action is checked, the title says so and the
// status counts its frames; F6 again stops it.
TEST_F(WindowContractTest, TheLiveViewIsCheckedAndNamedWhileItRuns) {
  DesktopProgram& program = Start(DesktopProgramOptions({"--demo"}));
  const ScreenReader& reader = program.Reader();
  const auto liveChecked = [&] {
    for (const MenuReading& menu : reader.MenuBar())
      for (const MenuEntry& entry : menu.entries)
        if (entry.name == "Live view") return entry.checked;
    return false;
  };
  ASSERT_TRUE(Reads("the title", "Lumigrab", [&] { return reader.Title(); }));
  ASSERT_TRUE(program.Key("F6"));
  EXPECT_TRUE(Reads("the title", "Lumigrab \u2014 Live", [&] { return reader.Title(); }));
  EXPECT_TRUE(PollUntil(liveChecked, kDesktopLimit)) << "Live view is not checked\n" << Describe(reader.MenuBar());
  const std::regex counting("Live view: [0-9]+ frames, [0-9]+\\.[0-9] per second");
  std::string status;
  EXPECT_TRUE(PollUntil([&] { return std::regex_match(status = Status(), counting); }, kDesktopLimit))
      << "expected \"Live view: N frames, R.R per second\", read \"" << status << "\"";
  ASSERT_TRUE(program.Key("F6"));
  EXPECT_TRUE(Reads("the title", "Lumigrab", [&] { return reader.Title(); }));
  EXPECT_TRUE(PollUntil([&] { return !liveChecked(); }, kDesktopLimit)) << Describe(reader.MenuBar());
}

// A CE on its own USB port: the title names the entry, the resting status
// tells what F5 does, and F5 fetches its screen, with a status for each
// step (the frame held until the first has been read).
TEST_F(WindowContractTest, ACalculatorOnItsOwnPortIsNamedAndF5FetchesItsScreen) {
  SlowCalculatorOnUsb calculator(PlusCe());
  DesktopProgram& program = StartOnUsb();
  const ScreenReader& reader = program.Reader();
  EXPECT_TRUE(Reads("the title", "Lumigrab \u2014 TI-84 Plus CE (USB)", [&] { return reader.Title(); }));
  EXPECT_TRUE(Reads("the resting status", "Press F5 for the TI-84 Plus CE's screen", [&] { return Status(); }));

  calculator.Hold();
  ASSERT_TRUE(program.Key("F5"));
  EXPECT_TRUE(StatusHasRead("Requesting the screen..."));
  calculator.Release();
  EXPECT_TRUE(StatusHasRead("Requesting the screen...Done"));
  EXPECT_EQ(calculator.ScreensSent(), 1);
  // The window fits the CE's 320 x 240 screen.
  int width = 0;
  EXPECT_TRUE(PollUntil(
      [&] {
        const auto box = reader.Picture().Box();
        width = box ? box->width : 0;
        return width == 320;
      },
      kDesktopLimit))
      << "expected the picture 320 wide, read " << width;
}

// With --cable directlink no text names a parallel port: not the list, the
// title, the status nor any tool tip.
TEST_F(WindowContractTest, TheCalculatorsOwnPortNamesNoParallelPort) {
  CalculatorOnUsbPort<DusbCalculator> calculator(PlusCe().identity, DusbParameters(PlusCe()));
  DesktopProgram& program = StartOnUsb();
  const ScreenReader& reader = program.Reader();
  ASSERT_TRUE(Reads("the title", "Lumigrab \u2014 TI-84 Plus CE (USB)", [&] { return reader.Title(); }));
  std::vector<std::string> texts = reader.ListItems();
  texts.push_back(reader.Title());
  texts.push_back(reader.StatusText());
  texts.push_back(reader.StatusToolTip());
  for (const Accessible& widget : reader.MainWindow().FindAll([](const Accessible&) { return true; })) {
    texts.push_back(widget.Name());
    texts.push_back(widget.Description());
  }
  for (const std::string& text : texts) EXPECT_EQ(text.find("LPT"), std::string::npos) << "\"" << text << "\"";
  EXPECT_FALSE(reader.ListItems().empty()) << program.Report();
}

// A request that fails says why, in the words lumigrab-capture uses, and
// keeps saying it: through a tool tip shown and a menu opened and closed.
TEST_F(WindowContractTest, AFailedRequestKeepsItsReasonInTheStatus) {
  CalculatorOnUsbPort<DusbCalculator> calculator(PlusCe().identity, DusbParameters(PlusCe()));
  calculator.Set([](DusbCalculator& c) { c.IgnoreRequests(1000); });
  DesktopProgram& program = StartOnUsb();
  const ScreenReader& reader = program.Reader();
  ASSERT_TRUE(Reads("the resting status", "Press F5 for the TI-84 Plus CE's screen", [&] { return Status(); }));
  ASSERT_TRUE(program.Key("F5"));
  ASSERT_TRUE(Reads("the status after the failed request", kNoAnswer, [&] { return Status(); }));

  const auto bar = reader.InWindow([](const Accessible& a) { return a.Role() == "status bar"; }).Box();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(program.Hover(*bar));
  EXPECT_TRUE(PollUntil(
      [&] {
        for (const Accessible& window : reader.Windows())
          if (window.Role() == "tool tip") return true;
        return false;
      },
      kDesktopLimit))
      << "no tool tip appeared over the status bar\n"
      << program.Report();
  EXPECT_NE(reader.StatusToolTip().find("did not answer"), std::string::npos) << reader.StatusToolTip();
  const auto picture = reader.Picture().Box();
  ASSERT_TRUE(picture);
  ASSERT_TRUE(program.Click(*picture, 3));
  EXPECT_TRUE(PollUntil([&] { return reader.OpenMenu().has_value(); }, kDesktopLimit)) << program.Report();
  ASSERT_TRUE(program.Key("Escape"));
  EXPECT_TRUE(PollUntil([&] { return !reader.OpenMenu(); }, kDesktopLimit)) << program.Report();

  EXPECT_EQ(Status(), kNoAnswer);
  const std::vector<std::string> history = reader.StatusHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back(), kNoAnswer) << Lines(history);
}

// A CE plugged in after the start joins the list under its own name; chosen
// there, the title and the resting status name it.
TEST_F(WindowContractTest, ACalculatorPluggedInAfterTheStartJoinsTheList) {
  CalculatorOnUsbPort<DusbCalculator> calculator(PlusCe().identity, DusbParameters(PlusCe()));
  calculator.Device().Unplug();
  DesktopProgram& program = StartOnUsb({});
  const ScreenReader& reader = program.Reader();
  std::vector<std::string> items;
  PollUntil([&] { return (items = reader.ListItems()).size() >= 2; }, kDesktopLimit);
  EXPECT_EQ(items, (std::vector<std::string>{"LPT1", "LPT2"})) << Lines(items);

  calculator.Device().PlugIn();
  ASSERT_TRUE(PollUntil([&] { return (items = reader.ListItems()).size() == 3; }, kDesktopLimit))
      << "the list read, after the plug-in:\n"
      << Lines(items) << program.Report();
  EXPECT_EQ(items, (std::vector<std::string>{"LPT1", "LPT2", "TI-84 Plus CE (USB)"})) << Lines(items);

  const Accessible combo = reader.InWindow([](const Accessible& a) { return a.Role() == "combo box"; });
  if (combo.Name() != "TI-84 Plus CE (USB)") {
    ASSERT_TRUE(program.Click(*combo.Box()));
    Accessible entry;
    ASSERT_TRUE(PollUntil(
        [&] {
          entry = combo.Find([](const Accessible& a) { return a.Role() == "list item" && a.Name() == "TI-84 Plus CE (USB)"; });
          return entry.Box() && entry.Box()->y > 0;
        },
        kDesktopLimit))
        << program.Report();
    ASSERT_TRUE(program.Click(*entry.Box()));
  }
  EXPECT_TRUE(Reads("the title", "Lumigrab \u2014 TI-84 Plus CE (USB)", [&] { return reader.Title(); }));
  EXPECT_TRUE(Reads("the resting status", "Press F5 for the TI-84 Plus CE's screen", [&] { return Status(); }));
}

// While a slow frame comes in, the window still answers: a menu of the
// menu bar opens and reads its entries before the frame is done.
TEST_F(WindowContractTest, AMenuOpensWhileASlowFrameIsRequested) {
  SlowCalculatorOnUsb calculator(PlusCe());
  DesktopProgram& program = StartOnUsb();
  ASSERT_TRUE(Reads("the resting status", "Press F5 for the TI-84 Plus CE's screen", [&] { return Status(); }));
  calculator.Hold();
  ASSERT_TRUE(program.Key("F5"));
  ASSERT_TRUE(PollUntil([&] { return calculator.ScreensSent() == 1; }, kDesktopLimit))
      << "the calculator was never asked for its screen";
  EXPECT_TRUE(OpenMenuBarMenu("File")) << "the File menu did not open while the frame came in\n" << program.Report();
  const auto entries = program.Reader().OpenMenu();
  EXPECT_TRUE(entries && !entries->empty()) << program.Report();
  program.Key("Escape");
  calculator.Release();
  EXPECT_TRUE(StatusHasRead("Requesting the screen...Done"));
}

// Closed while a slow frame comes in, the program ends without waiting for
// the frame, and stores its settings.
TEST_F(WindowContractTest, CloseDuringASlowFrameEndsTheProgramAndStoresTheSettings) {
  SlowCalculatorOnUsb calculator(PlusCe());
  DesktopProgram& program = StartOnUsb();
  ASSERT_TRUE(Reads("the resting status", "Press F5 for the TI-84 Plus CE's screen", [&] { return Status(); }));
  const auto close = program.Reader().Widget("push button", "Close").Box();
  ASSERT_TRUE(close) << program.Report();
  calculator.Hold();
  ASSERT_TRUE(program.Key("F5"));
  ASSERT_TRUE(PollUntil([&] { return calculator.ScreensSent() == 1; }, kDesktopLimit));
  ASSERT_TRUE(program.Click(*close));
  // The frame is held far longer than this wait.
  const auto status = program.WaitForEnd(kDesktopLimit);
  EXPECT_TRUE(status) << "the program was still running " << kDesktopLimit.count()
                      << " ms after Close, while the frame was held\n"
                      << program.Report();
  calculator.Release();
  if (!status) return;
  EXPECT_EQ(*status, 0) << program.Log();
  EXPECT_NE(program.Settings().find("[Settings]"), std::string::npos) << "the settings read:\n" << program.Settings();
}

// Save to Pictures twice within a second leaves two PNG files, each whole.
TEST_F(WindowContractTest, SaveToPicturesTwiceInOneSecondKeepsBoth) {
  DesktopProgram& program = Start(DesktopProgramOptions({"--demo"}));
  ASSERT_TRUE(program.Key("ctrl+shift+s ctrl+shift+s"));
  const fs::path folder = program.PicturesFolder() / "Lumigrab";
  std::vector<fs::path> files;
  EXPECT_TRUE(PollUntil([&] { return (files = PngFiles(folder)).size() >= 2; }, kDesktopLimit))
      << "expected two PNG files in " << folder << ", found " << files.size() << "\n"
      << program.Report();
  EXPECT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    // Written whole, once its name is there: read until it decodes.
    EXPECT_TRUE(PollUntil([&] { return DecodePng(ReadBytes(file.string())).has_value(); }, kDesktopLimit));
  }
}

// The demo playing a CE: F5 shows its colour screen, saved in colour.
TEST_F(WindowContractTest, TheDemoAsACeShowsAColourScreen) {
  DesktopProgram& program = Start(DesktopProgramOptions({"--demo", "--model", "ti84plusce"}));
  ASSERT_TRUE(program.Key("F5"));
  ASSERT_TRUE(StatusHasRead("Requesting the screen...Done"));
  ASSERT_TRUE(program.Key("ctrl+shift+s"));
  const fs::path folder = program.PicturesFolder() / "Lumigrab";
  std::optional<Picture> picture;
  ASSERT_TRUE(PollUntil(
      [&] {
        const auto files = PngFiles(folder);
        return !files.empty() && (picture = DecodePng(ReadBytes(files.front().string())));
      },
      kDesktopLimit))
      << "no PNG file appeared in " << folder << "\n"
      << program.Report();
  EXPECT_GE(picture->Width(), 320);
  EXPECT_GE(picture->Height(), 240);
  int coloured = 0;
  for (const uint32_t pixel : picture->Pixels()) {
    const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    coloured += r != g || g != b;
  }
  EXPECT_GT(coloured, 0) << "every pixel of the saved " << picture->Width() << " x " << picture->Height()
                         << " screen is grey";
}

// View -> 2x: the window grows to twice its width.
TEST_F(WindowContractTest, ZoomTwoTimesDoublesTheWindowsWidth) {
  DesktopProgram& program = Start(OnQuietCable());
  const auto before = program.Reader().MainWindow().Box();
  ASSERT_TRUE(before);
  ASSERT_TRUE(OpenMenuBarMenu("View")) << "the View menu did not open\n" << program.Report();
  const Accessible twice = OpenEntry("2\u00D7");
  ASSERT_TRUE(twice) << "the View menu has no 2\u00D7\n" << program.Report();
  ASSERT_TRUE(program.Click(*twice.Box()));
  int width = 0;
  EXPECT_TRUE(PollUntil(
      [&] {
        const auto box = program.Reader().MainWindow().Box();
        width = box ? box->width : 0;
        return width == 2 * before->width;
      },
      kDesktopLimit))
      << "expected the window " << 2 * before->width << " wide, read " << width;
}

// F11 shows the presenter view on the whole screen; Escape leaves it.
TEST_F(WindowContractTest, F11ShowsThePresenterViewAndEscapeLeavesIt) {
  DesktopProgram& program = Start(OnQuietCable());
  const auto fullScreen = [&] {
    for (const Accessible& window : program.Reader().Windows()) {
      const auto box = window.Box();
      if (box && box->width == DesktopSession::kScreenWidth && box->height == DesktopSession::kScreenHeight)
        return true;
    }
    return false;
  };
  ASSERT_FALSE(fullScreen());
  ASSERT_TRUE(program.Key("F11"));
  EXPECT_TRUE(PollUntil(fullScreen, kDesktopLimit)) << "no window covered the screen after F11\n" << program.Report();
  ASSERT_TRUE(program.Key("Escape"));
  EXPECT_TRUE(PollUntil([&] { return !fullScreen(); }, kDesktopLimit))
      << "a window still covered the screen after Escape\n"
      << program.Report();
  EXPECT_TRUE(program.Running());
}

}  // namespace

}  // namespace lumigrab
