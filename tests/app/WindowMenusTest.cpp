// The menu bar, its commands and their keys, the Help menu's windows, the
// title, the tool tips and the port list's popup: what puts every command
// of the window in sight without moving the drawn layout.
#include <map>
#include <memory>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTest>

#include "app/HelpCommands.h"
#include "app/Image.h"
#include "app/WindowTitle.h"
#include "settings/SettingsFile.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// The menu's title as shown, without the mark of its Alt key.
QString Shown(QString text) { return text.remove(QLatin1Char('&')); }

// The title of the menu of form's menu bar that holds action; empty if none.
QString MenuHolding(TMainForm& form, const QAction* action) {
  for (QAction* top : form.MenuBar->actions())
    if (top->menu() != nullptr && top->menu()->actions().contains(action)) return Shown(top->text());
  return {};
}

QStringList MenuTitles(TMainForm& form) {
  QStringList titles;
  for (QAction* top : form.MenuBar->actions()) titles << Shown(top->text());
  return titles;
}

class WindowMenusTest : public WindowTest {
 protected:
  void ExpectPopupAsWideAsTheLongestEntry();
};

TEST_F(WindowMenusTest, TheMenusHoldTheCommandsWithTheirKeys) {
  const auto form = MakeForm();
  const struct {
    const char* name;
    const char* menu;
    const char* text;
    const char* key;
  } commands[] = {
      {"save", "File", "Save...", "Ctrl+S"},
      {"quit", "File", "Quit", "Ctrl+Q"},
      {"copy", "Edit", "Copy", "Ctrl+C"},
      {"copySize", "Edit", "Copy size", ""},
      {"zoom1", "View", "1\u00D7", "Ctrl+1"},
      {"zoom2", "View", "2\u00D7", "Ctrl+2"},
      {"zoom3", "View", "3\u00D7", "Ctrl+3"},
      {"zoom4", "View", "4\u00D7", "Ctrl+4"},
      {"presenterView", "View", "Presenter view", "F11"},
      {"helpKeys", "Help", "Keys", ""},
      {"helpQuickStart", "Help", "Quick start", "F1"},
      {"helpAbout", "Help", "About Lumigrab", ""},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    const auto* action = form->findChild<QAction*>(QString::fromLatin1(c.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(MenuHolding(*form, action), c.menu);
    EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(action->shortcut(), QKeySequence::fromString(QString::fromLatin1(c.key)));
  }
  EXPECT_TRUE(form->findChild<QAction*>("presenterView")->isCheckable());
  EXPECT_NE(form->findChild<QAction*>("copySize")->menu(), nullptr) << "a submenu";

  // The menus stand in their order, whichever of them the window has.
  const QStringList order = {"File", "Edit", "Calculator", "View", "Demo", "Help"};
  const QStringList titles = MenuTitles(*form);
  for (const char* always : {"File", "Edit", "View", "Help"}) EXPECT_TRUE(titles.contains(always)) << always;
  for (int i = 1; i < titles.size(); ++i)
    EXPECT_LT(order.indexOf(titles[i - 1]), order.indexOf(titles[i])) << titles.join(' ').toStdString();
  for (QAction* top : form->MenuBar->actions()) {
    ASSERT_NE(top->menu(), nullptr);
    EXPECT_FALSE(top->menu()->actions().isEmpty()) << "no empty menu";
  }
}

// Qt takes neither of two actions or shortcuts of one window that share a key.
TEST_F(WindowMenusTest, NoTwoCommandsShareAKey) {
  const auto form = MakeForm();
  std::map<QString, QString> owner;
  const auto claim = [&owner](const QKeySequence& key, const QString& what) {
    if (key.isEmpty()) return;
    const auto [at, added] = owner.emplace(key.toString(), what);
    EXPECT_TRUE(added) << key.toString().toStdString() << ": " << at->second.toStdString() << " and "
                       << what.toStdString();
  };
  for (const QAction* action : form->findChildren<QAction*>()) claim(action->shortcut(), action->text());
  for (const QShortcut* shortcut : form->findChildren<QShortcut*>())
    claim(shortcut->key(), QStringLiteral("a shortcut"));
  EXPECT_TRUE(owner.contains("Ctrl+C") && owner.contains("Ctrl+S"));
}

// A command made after the window, before it is shown (the demo's, say),
// finds its place; a menu whose commands are all missing stays out.
TEST_F(WindowMenusTest, ACommandAddedBeforeTheWindowIsShownIsPlaced) {
  auto form = std::make_unique<TMainForm>(EntryOf(std::make_unique<SilentLink>()));
  EXPECT_FALSE(MenuTitles(*form).contains("Demo"));
  auto* models = new QMenu(QStringLiteral("Demo calculator"), form.get());
  models->addAction(QStringLiteral("TI-92"));
  models->menuAction()->setObjectName(QStringLiteral("demoModel"));
  form->show();
  const QStringList titles = MenuTitles(*form);
  ASSERT_TRUE(titles.contains("Demo"));
  EXPECT_EQ(titles.indexOf("Demo") + 1, titles.indexOf("Help"));
  EXPECT_EQ(MenuHolding(*form, models->menuAction()), "Demo");
}

TEST_F(WindowMenusTest, QuitClosesAsCloseDoesAndStoresThePort) {
  RecordingRegisters ports;
  const auto form = MakeForm(LinkOn(ports));
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QTest::keyClick(form->ComboBox, Qt::Key_Down);  // LPT2
  QTest::keyClick(form.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(LoadPortNumber(), 2);
}

TEST_F(WindowMenusTest, TheHelpWindowsOpenBesideTheWindow) {
  const auto form = MakeForm();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const auto textOf = [&form](const char* dialogName) -> QString {
    const auto* dialog = form->findChild<QDialog*>(QString::fromLatin1(dialogName));
    if (dialog == nullptr || !dialog->isVisible()) return {};
    return dialog->findChild<QLabel*>(QStringLiteral("text"))->text();
  };

  QTest::keyClick(form.get(), Qt::Key_F1);
  const QString quickStart = textOf("quickStartDialog");
  for (const char* words : {"F5", "USB", "link cable", "LPT1", "TI-92"})
    EXPECT_TRUE(quickStart.contains(words)) << words;
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the window stays usable";

  form->findChild<QAction*>("helpKeys")->trigger();
  const QString keys = textOf("keysDialog");
  // Every entry of the menus is listed with its key.
  for (const char* row : {"<td>File \u203A Save...</td><td>Ctrl+S</td>",
                          "<td>View \u203A 3\u00D7</td><td>Ctrl+3</td>",
                          "<td>View \u203A Presenter view</td><td>F11</td>",
                          "<td>Edit \u203A Copy size</td><td></td>", "<td>Enter</td>"})
    EXPECT_TRUE(keys.contains(QString::fromUtf8(row))) << row;

  form->findChild<QAction*>("helpAbout")->trigger();
  const QString about = textOf("aboutDialog");
  EXPECT_TRUE(about.contains(QStringLiteral("Lumigrab</b> " LUMIGRAB_VERSION)));
  EXPECT_TRUE(about.contains("GNU General Public License"));
  EXPECT_TRUE(about.contains("version 3"));

  // Asked again, each window is the one already open.
  form->findChild<QAction*>("helpAbout")->trigger();
  EXPECT_EQ(form->findChildren<QDialog*>("aboutDialog").size(), 1);
}

TEST_F(WindowMenusTest, ThePictureButtonsAndListSayWhatTheyDo) {
  const auto form = MakeForm();
  EXPECT_EQ(form->Image->toolTip(),
            QString::fromUtf8("F5: get the screen \u00B7 F6: live view \u00B7 right-click for more"));
  EXPECT_TRUE(form->SaveBtn->toolTip().contains("Ctrl+S"));
  EXPECT_FALSE(form->CancelBtn->toolTip().isEmpty());
  EXPECT_FALSE(form->ComboBox->toolTip().isEmpty());
}

TEST(WindowTitleTest, NamesTheEntryUnlessItIsAnLptOneAndWhatRuns) {
  const struct {
    const char* entry;
    bool live, recording;
    const char* title;
  } cases[] = {
      {"LPT1", false, false, "Lumigrab"},
      {"LPT2", false, false, "Lumigrab"},
      {"", false, false, "Lumigrab"},
      {"TI-84 Plus CE (USB)", false, false, "Lumigrab \u2014 TI-84 Plus CE (USB)"},
      {"SilverLink", true, false, "Lumigrab \u2014 SilverLink \u2014 Live"},
      {"LPT1", true, false, "Lumigrab \u2014 Live"},
      {"LPT1", false, true, "Lumigrab \u2014 Recording"},
      {"Grey cable on /dev/ttyS0", true, true,
       "Lumigrab \u2014 Grey cable on /dev/ttyS0 \u2014 Live \u2014 Recording"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowTitleFor(QString::fromUtf8(c.entry), c.live, c.recording), QString::fromUtf8(c.title))
        << c.entry << c.live << c.recording;
}

// The title follows the list's entry, chosen or renamed, and the two
// actions as they are checked and unchecked.
TEST(WindowTitleTest, FollowsTheEntryAndTheActions) {
  QWidget window;
  QComboBox box(&window);
  box.addItems({"LPT1", "LPT2", "TI-84 Plus CE (USB)"});
  QAction live(&window), record(&window);
  live.setCheckable(true);
  record.setCheckable(true);
  new WindowTitle(window, box, &live, &record);
  EXPECT_EQ(window.windowTitle(), "Lumigrab");
  box.setCurrentIndex(2);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Lumigrab \u2014 TI-84 Plus CE (USB)"));
  live.setChecked(true);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Lumigrab \u2014 TI-84 Plus CE (USB) \u2014 Live"));
  record.setChecked(true);
  live.setChecked(false);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Lumigrab \u2014 TI-84 Plus CE (USB) \u2014 Recording"));
  box.setItemText(2, "TI-84 Plus CE #2 (USB)");
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Lumigrab \u2014 TI-84 Plus CE #2 (USB) \u2014 Recording"));
  box.setCurrentIndex(1);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Lumigrab \u2014 Recording"));
  box.removeItem(2);
  box.setCurrentIndex(-1);
  record.setChecked(false);
  EXPECT_EQ(window.windowTitle(), "Lumigrab");
}

// The window's own list: the popup shows the longest entry whole while the
// closed list keeps its 65 pixels, and narrows again when that entry goes.
// In both of Qt's own styles: one sizes the popup to its entries itself,
// the other keeps it as wide as the closed list unless told otherwise.
TEST_F(WindowMenusTest, ThePopupIsAsWideAsTheLongestEntry) {
  const QString before = QApplication::style()->name();
  for (const char* style : {"Windows", "Fusion"}) {
    SCOPED_TRACE(style);
    QApplication::setStyle(QString::fromLatin1(style));
    ExpectPopupAsWideAsTheLongestEntry();
  }
  QApplication::setStyle(before);
}

void WindowMenusTest::ExpectPopupAsWideAsTheLongestEntry() {
  const auto form = MakeForm();
  QComboBox& box = *form->ComboBox;
  QAbstractItemView* view = box.view();
  const QString longest = QStringLiteral("TI-84 Plus C Silver Edition #2 (USB)");
  const int textWidth = view->fontMetrics().horizontalAdvance(longest);
  ASSERT_GT(textWidth, 65);
  const int before = view->minimumWidth();

  box.addItem(longest);
  box.addItem(QStringLiteral("SilverLink"));
  box.showPopup();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  EXPECT_GE(view->viewport()->width(), textWidth + 6) << "the text and its margins";
  EXPECT_LE(view->window()->width(), textWidth + 80) << "no wider than it needs";
  box.hidePopup();
  EXPECT_EQ(box.width(), 65);
  EXPECT_EQ(form->ClientArea->size(), QSize(240, 183));

  box.removeItem(box.findText(longest));
  EXPECT_LT(view->minimumWidth(), view->fontMetrics().horizontalAdvance(longest));
  box.removeItem(box.findText("SilverLink"));
  EXPECT_EQ(view->minimumWidth(), before);
}

}  // namespace

}  // namespace lumigrab
