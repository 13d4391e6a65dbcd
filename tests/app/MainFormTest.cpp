// The main window's start-up, port list and close: what the user sees and
// what reaches the port pair and the settings file.
#include <sys/stat.h>

#include <functional>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include "app/Image.h"
#include "chooser/LinkOption.h"
#include "link/Registers.h"
#include "settings/SettingsFile.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// Records the pairs claimed, and refuses the pair whose data register is `refused`.
class ClaimingRegisters : public Registers {
 public:
  explicit ClaimingRegisters(uint16_t refused = 0) : refused_(refused) {}
  std::string Claim(uint16_t dataPort) override {
    claims.push_back(dataPort);
    return dataPort == refused_ ? "the port is busy; close the other program using it" : "";
  }
  uint16_t Read(uint16_t) override { return 0xFFFF; }  // both lines idle
  void Write(uint16_t, uint16_t) override {}

  std::vector<uint16_t> claims;

 private:
  uint16_t refused_;
};

class MainFormTest : public WindowTest {
 protected:
  // A window on LPT1 and LPT2 of registers that work, with nothing plugged in.
  std::unique_ptr<TMainForm> PortForm() { return MakeForm(LinkOn(ports_)); }

 private:
  ClaimingRegisters ports_;
};

TEST_F(MainFormTest, ComponentsSitWhereTheLayoutPutsThem) {
  const auto form = PortForm();
  EXPECT_EQ(form->windowTitle(), "Lumigrab");
  // The menu bar sits above the client area, which keeps the drawn size.
  EXPECT_EQ(form->ClientArea->size(), QSize(240, 183));
  EXPECT_EQ(form->MenuBar->geometry(), QRect(0, 0, 240, form->MenuBar->height()));
  EXPECT_EQ(form->ClientArea->geometry(), QRect(0, form->MenuBar->height(), 240, 183));
  EXPECT_EQ(form->size(), QSize(240, 183 + form->MenuBar->height()));
  EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the border is fixed";
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

  const struct {
    QWidget* widget;
    QRect geometry;
  } components[] = {
      {form->Image, {0, 0, 240, 128}},     {form->SaveBtn, {5, 136, 65, 21}},
      {form->CancelBtn, {87, 136, 65, 21}}, {form->ComboBox, {168, 136, 65, 21}},
      {form->StatusBar, {0, 164, 240, 19}},
  };
  for (const auto& component : components)
    EXPECT_EQ(component.widget->geometry(), component.geometry)
        << component.widget->metaObject()->className();

  EXPECT_EQ(form->SaveBtn->text(), "Save...");
  EXPECT_EQ(form->CancelBtn->text(), "Close");
  ASSERT_EQ(form->ComboBox->count(), 2);
  EXPECT_EQ(form->ComboBox->itemText(0), "LPT1");
  EXPECT_EQ(form->ComboBox->itemText(1), "LPT2");
  EXPECT_FALSE(form->ComboBox->isEditable());
  EXPECT_FALSE(form->StatusBar->isSizeGripEnabled());
  EXPECT_EQ(form->SaveBtn->nextInFocusChain(), form->CancelBtn);
  EXPECT_EQ(form->CancelBtn->nextInFocusChain(), form->ComboBox);
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(form->Timer->interval(), 1);
}

// A cable named on the command line is the list's one entry, named after
// what it is, and every text names it so; LPT stays as it was.
TEST_F(MainFormTest, ACableNamedOnTheCommandLineIsTheListsOneEntry) {
  WriteSettings("[Settings]\nLPT=2\n");
  const QString device = saveDir.filePath(QStringLiteral("ttyNone"));
  BackendChoice choice;
  ASSERT_EQ(ChooseLink("--cable", "graylink:" + device.toStdString(), choice), "");
  std::string error;
  auto entries = OpenPortEntries(choice, error);
  ASSERT_TRUE(entries) << error;
  const auto form = MakeForm(std::move(entries));

  const QString name = "Grey cable on " + device;
  ASSERT_EQ(form->ComboBox->count(), 1);
  EXPECT_EQ(form->ComboBox->itemText(0), name);
  EXPECT_EQ(form->ComboBox->itemData(0, Qt::ToolTipRole).toString(), name);
  EXPECT_EQ(form->ComboBox->currentIndex(), 0);
  const QString status = QString::fromStdString(form->StatusText());
  EXPECT_TRUE(status.startsWith("No access to " + name + ": ")) << status.toStdString();
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), status);
  EXPECT_FALSE(status.contains(QStringLiteral("LPT"))) << status.toStdString();

  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(LoadPortNumber(), 2);
}

TEST_F(MainFormTest, StartsOnTheStoredPort) {
  const struct {
    const char* settings;  // nullptr: no file
    int index;
    uint16_t statusPort, dataPort;
  } cases[] = {
      {nullptr, 0, 0x379, 0x378},
      {"[Settings]\nLPT=2\n", 1, 0x279, 0x278},
      {"[Settings]\nLPT=3\n", -1, 0, 0},  // no entry, no pair chosen
      {"[Settings]\nLPT=-2147483648\n", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no file");
    QFile::remove(SettingsPath());
    if (c.settings) WriteSettings(c.settings);
    ClaimingRegisters backend;

    const auto form = MakeForm(LinkOn(backend));
    EXPECT_EQ(form->ComboBox->currentIndex(), c.index);
    EXPECT_EQ(form->CalculatorLink().IsOpen(), c.statusPort != 0);
    EXPECT_EQ(form->StatusText(), kWaitingText);
    EXPECT_EQ(form->Image->ToPicture(), Picture());
    // Setting the list from the file is not a user's choice: one claim at most.
    EXPECT_EQ(backend.claims, c.dataPort != 0 ? std::vector<uint16_t>{c.dataPort} : std::vector<uint16_t>{});
  }
}

TEST_F(MainFormTest, ChoosingLpt2MakesItsPairCurrent) {
  ClaimingRegisters backend;
  const auto form = MakeForm(LinkOn(backend));
  ASSERT_EQ(backend.claims, std::vector<uint16_t>{kLpt1Data});
  QTest::keyClick(form->ComboBox, Qt::Key_Down);  // the user picks the next entry
  EXPECT_EQ(form->ComboBox->currentIndex(), 1);
  EXPECT_EQ(backend.claims, (std::vector<uint16_t>{kLpt1Data, kLpt2Data}));
  EXPECT_TRUE(form->CalculatorLink().IsOpen());
}

TEST_F(MainFormTest, PortWithoutAccessSaysWhyUntilAWorkingOneIsChosen) {
  ClaimingRegisters backend(kLpt1Data);
  const auto form = MakeForm(LinkOn(backend));
  const std::string problem =
      "No access to LPT1: the port is busy; close the other program using it";
  EXPECT_EQ(form->StatusText(), problem);

  for (int tick = 0; tick < 3; ++tick) form->TimerTimer();
  EXPECT_EQ(form->StatusText(), problem) << "idle cycles change nothing";

  QTest::keyClick(form->ComboBox, Qt::Key_Down);
  EXPECT_EQ(form->StatusText(), kWaitingText);
}

TEST_F(MainFormTest, RefusedLpt2IsNamedToo) {
  WriteSettings("[Settings]\nLPT=2\n");
  ClaimingRegisters backend(kLpt2Data);
  const auto form = MakeForm(LinkOn(backend));
  EXPECT_EQ(form->StatusText(),
            "No access to LPT2: the port is busy; close the other program using it");
}

TEST_F(MainFormTest, ClosingStoresThePort) {
  enum class Closer { kCloseButton, kCloseBox };
  const struct {
    const char* settings;
    bool chooseLpt2;
    Closer closer;
    int stored;
  } cases[] = {
      {nullptr, true, Closer::kCloseButton, 2},
      {nullptr, false, Closer::kCloseBox, 1},
      {"[Settings]\nLPT=3\n", false, Closer::kCloseBox, 0},  // no entry selected
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    QFile::remove(SettingsPath());
    if (c.settings) WriteSettings(c.settings);
    const auto form = PortForm();
    if (c.chooseLpt2) QTest::keyClick(form->ComboBox, Qt::Key_Down);

    if (c.closer == Closer::kCloseButton)
      QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    else
      form->windowHandle()->close();  // what the window system does for the close box

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(LoadPortNumber(), c.stored);
    EXPECT_TRUE(errors.isEmpty());
  }
}

TEST_F(MainFormTest, FailedSettingsWriteKeepsTheWindowOpenAndClosingAgainRetries) {
  ASSERT_TRUE(QDir().mkpath(SettingsPath()));  // a folder where the file should go
  const auto form = PortForm();
  QTest::keyClick(form->ComboBox, Qt::Key_Down);  // LPT2, so the retried write shows

  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(errors, QStringList{"Unable to write to " + SettingsPath()});

  ASSERT_TRUE(QDir(SettingsPath()).removeRecursively());
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(LoadPortNumber(), 2);
}

// A settings file that can never be written must not make the program
// impossible to end: the close after a refused one closes, without a second
// message, and leaves what stands at the path as it was.
TEST_F(MainFormTest, ClosingAgainAfterARefusalClosesThoughTheWriteStillFails) {
  const struct {
    const char* what;
    std::function<bool(const QString&)> make;
    std::function<bool(const QString&)> unchanged;
  } cases[] = {
      {"a folder", [](const QString& path) { return QDir().mkpath(path); },
       [](const QString& path) { return QFileInfo(path).isDir(); }},
      {"a FIFO",
       [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
       [](const QString& path) {
         struct stat info {};
         return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    QDir(SettingsPath()).removeRecursively();
    QFile::remove(SettingsPath());
    ASSERT_TRUE(c.make(SettingsPath()));
    const auto form = PortForm();
    const QStringList refusal{"Unable to write to " + SettingsPath()};

    form->close();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(errors, refusal);

    QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(errors, refusal) << "the second close says nothing more";
    EXPECT_TRUE(c.unchanged(SettingsPath()));

    // Only the close right after a refusal gives in: a later one is refused again.
    form->show();
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(errors, refusal + refusal);
  }
}

TEST_F(MainFormTest, FailedSettingsWriteShowsTheStandardErrorBox) {
  ASSERT_TRUE(QDir().mkpath(SettingsPath()));
  ClaimingRegisters ports;
  TMainForm form(LinkOn(ports));  // the real error display
  form.show();
  QString title, text;
  bool critical = false, okOnly = false;
  WhenShown box([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                [&](QWidget* widget) {
                  auto* message = static_cast<QMessageBox*>(widget);
                  title = message->windowTitle();
                  text = message->text();
                  critical = message->icon() == QMessageBox::Critical;
                  okOnly = message->standardButtons() == QMessageBox::Ok;
                  message->button(QMessageBox::Ok)->click();
                });
  QTest::mouseClick(form.CancelBtn, Qt::LeftButton);

  ASSERT_TRUE(box.Answered());
  EXPECT_EQ(title, "Lumigrab");
  EXPECT_EQ(text, "Unable to write to " + SettingsPath() + ".");
  EXPECT_TRUE(critical);
  EXPECT_TRUE(okOnly);
  EXPECT_TRUE(form.isVisible());
}

}  // namespace

}  // namespace lumigrab
