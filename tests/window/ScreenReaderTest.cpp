// The window as a person meets it with a screen reader: the real program on
// a desktop of its own, its texts, list and menus read back through the
// accessibility bus, driven with keys and clicks.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/window/DesktopTest.h"

namespace lumigrab {

namespace {

class ScreenReaderTest : public DesktopTest {};

// What the demo says of itself as its pictures arrive: it waits, and each
// transfer is announced in the status bar as it starts, as it is done and
// as the window waits again. The window answers nothing while a transfer
// and its pause run, so what it read meanwhile is never anything but
// "Waiting to recieve..." or a transfer's own text, never an error.
TEST_F(ScreenReaderTest, TheDemoAnnouncesEachTransferInTheStatusBar) {
  DesktopProgram& program = Start(DesktopProgramOptions({"--demo"}));
  const ScreenReader& reader = program.Reader();
  EXPECT_TRUE(Reads("the title", "Lumigrab", [&] { return reader.Title(); }));
  EXPECT_TRUE(Reads("the status", "Waiting to recieve...", [&] { return reader.StatusText(); }));

  // Two whole transfers: each one's start, end and return to waiting.
  const int before = reader.StatusAnnouncements();
  ASSERT_TRUE(PollUntil([&] { return reader.StatusAnnouncements() >= before + 6; }, kDesktopLimit))
      << "the status bar announced " << reader.StatusAnnouncements() - before
      << " changes, not the six of two transfers\n"
      << program.Report();
  EXPECT_TRUE(Reads("the status after the transfers", "Waiting to recieve...", [&] { return reader.StatusText(); }));
  const std::regex transferText("Recieving a [123] layer picture\\.\\.\\.(Done)?");
  const std::vector<std::string> history = reader.StatusHistory();
  for (const std::string& text : history)
    EXPECT_TRUE(text == "Waiting to recieve..." || std::regex_match(text, transferText)) << Lines(history);
  EXPECT_TRUE(program.Running());
}

// The controls by their names: the two buttons, and the port list with its
// two entries, LPT1 chosen.
TEST_F(ScreenReaderTest, TheControlsReadByTheirNames) {
  DesktopProgram& program = Start(OnQuietCable());
  const ScreenReader& reader = program.Reader();
  for (const char* button : {"Save...", "Close"})
    EXPECT_TRUE(reader.Widget("push button", button)) << button << " is missing\n" << program.Report();
  std::vector<std::string> items;
  EXPECT_TRUE(PollUntil([&] { return (items = reader.ListItems()).size() >= 2; }, kDesktopLimit));
  EXPECT_EQ(items, (std::vector<std::string>{"LPT1", "LPT2"})) << Lines(items);
  EXPECT_TRUE(reader.Widget("combo box", "LPT1")) << program.Report();
}

// A right-click on the picture opens its menu: asking for the screen (F5),
// keeping on asking (F6, not checked while nothing runs), recording, saving
// at once to the pictures folder, and the copy size; Escape closes it again.
TEST_F(ScreenReaderTest, ARightClickOnThePictureOpensItsMenu) {
  DesktopProgram& program = Start(OnQuietCable());
  const ScreenReader& reader = program.Reader();
  const auto picture = reader.Picture().Box();
  ASSERT_TRUE(picture) << program.Report();
  ASSERT_TRUE(program.Click(*picture, 3));
  std::optional<std::vector<MenuEntry>> menu;
  ASSERT_TRUE(PollUntil([&] { return (menu = reader.OpenMenu()) && !menu->empty(); }, kDesktopLimit))
      << "no menu opened\n"
      << program.Report();

  const struct {
    const char* name;
    const char* key;
  } expected[] = {{"Get screen", "F5"},
                  {"Live view", "F6"},
                  {"Record...", ""},
                  {"Save to Pictures", "Ctrl+Shift+S"},
                  {"Copy size", ""}};
  std::vector<std::string> names;
  for (const MenuEntry& entry : *menu) names.push_back(entry.name);
  ASSERT_GE(menu->size(), std::size(expected)) << Lines(names);
  for (size_t i = 0; i < std::size(expected); ++i) {
    const MenuEntry& entry = (*menu)[i];
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.name, expected[i].name) << Lines(names);
    EXPECT_EQ(entry.shortcut, expected[i].key);
    EXPECT_FALSE(entry.checked);
  }

  ASSERT_TRUE(program.Key("Escape"));
  EXPECT_TRUE(PollUntil([&] { return !reader.OpenMenu(); }, kDesktopLimit)) << program.Report();
  EXPECT_TRUE(program.Running());
}

// The port list as it is used: the remembered LPT2 is the one chosen at the
// start; LPT1 chosen with the mouse, and "Close", store LPT1 and end the
// program.
TEST_F(ScreenReaderTest, CloseStoresThePortChosenInTheList) {
  DesktopProgram& program = Start(OnQuietCable().Settings("[Settings]\nLPT=2\n"));
  const ScreenReader& reader = program.Reader();
  ASSERT_TRUE(Reads("the chosen port", "LPT2", [&] {
    return reader.InWindow([](const Accessible& a) { return a.Role() == "combo box"; }).Name();
  }));

  ASSERT_TRUE(program.ClickWidget("combo box", "LPT2"));
  // The list opens, and LPT1 is clicked there.
  Accessible entry;
  ASSERT_TRUE(PollUntil(
      [&] {
        entry = reader.InWindow([](const Accessible& a) { return a.Role() == "list item" && a.Name() == "LPT1"; });
        const auto box = entry.Box();
        return box && box->width > 0 && box->y > 0;
      },
      kDesktopLimit))
      << "the list did not open\n"
      << program.Report();
  ASSERT_TRUE(program.Click(*entry.Box()));
  ASSERT_TRUE(Reads("the chosen port", "LPT1", [&] {
    return reader.InWindow([](const Accessible& a) { return a.Role() == "combo box"; }).Name();
  }));

  ASSERT_TRUE(program.ClickWidget("push button", "Close"));
  const auto status = program.WaitForEnd();
  ASSERT_TRUE(status) << "the program did not end after Close\n" << program.Report();
  EXPECT_EQ(*status, 0) << program.Log();
  EXPECT_EQ(program.Settings(), "[Settings]\nLPT=1\n");
}

}  // namespace

}  // namespace lumigrab
