// The live view: F6 and "Live view" ask for the screen again as soon as the
// answer is shown, off the window's thread and with no pause between, until
// chosen again, another port is chosen or a request fails; the status bar
// counts the frames and the action is checked exactly while it runs.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include <atomic>

#include "calculator/ModelRegisters.h"
#include "link/Registers.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

// The calculator model, with something to do before each write of the PC's
// (on the thread the request runs on).
class HookedRegisters : public Registers {
 public:
  explicit HookedRegisters(ModelRegisters& calculator) : calculator_(calculator) {}
  std::string Claim(uint16_t dataPort) override { return calculator_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override { return calculator_.Read(address); }
  void Write(uint16_t address, uint16_t value) override {
    if (beforeWrite) beforeWrite();
    calculator_.Write(address, value);
  }

  std::function<void()> beforeWrite;

 private:
  ModelRegisters& calculator_;
};

class WatchScreenTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = ActiveFormRecordingStatuses(LinkOn(hooked));
    ASSERT_TRUE(form->isActiveWindow());
    watch = form->findChild<QAction*>(QStringLiteral("liveView"));
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch, MenuEntry(*form, "Live view"));
    QObject::connect(watch, &QAction::toggled, [this](bool on) { toggles << on; });
  }
  void TearDown() override {
    form.reset();
    WindowTest::TearDown();
  }

  // Runs the event loop until done() holds; false if it never does.
  static bool RunUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, kEventLimitMs); }
  // Runs the event loop long enough for several more requests to have started.
  static void RunAWhile() {
    for (int round = 0; round < 10; ++round) QTest::qWait(5);
  }
  // The view is over, and so is its last request.
  void AwaitTheEnd() {
    ASSERT_FALSE(watch->isChecked());
    AwaitRequest(*form);
  }

  int Answered() { return calculator.Responder().ScreensAcknowledged(); }
  // The frame count in the status bar's last live text; -1 for none.
  int CountShown() const {
    const QStringList live =
        statuses.filter(QRegularExpression("^Live view: \\d+ frames?, \\d+\\.\\d per second$"));
    return live.isEmpty() ? -1 : live.last().section(' ', 2, 2).toInt();
  }

  ModelRegisters calculator;
  HookedRegisters hooked{calculator};
  std::unique_ptr<TMainForm> form;
  QAction* watch = nullptr;
  QList<bool> toggles;
};

TEST_F(WatchScreenTest, F6ShowsFrameAfterFrameCountedUntilPressedAgain) {
  QTest::keyClick(form.get(), Qt::Key_F6);
  EXPECT_TRUE(watch->isChecked());
  ASSERT_TRUE(RunUntil([&] { return CountShown() >= 3; }));
  // No request texts between frames, and no pause: only the count.
  EXPECT_FALSE(statuses.contains(QString::fromStdString(kRequestingText)));
  EXPECT_FALSE(statuses.contains(QString::fromStdString(kWaitingText)));
  EXPECT_FALSE(statuses.filter(QStringLiteral("Live view: 1 frame, ")).isEmpty());

  QTest::keyClick(form.get(), Qt::Key_F6);
  AwaitTheEnd();
  const int answered = Answered();
  // Every frame counted was a screen the calculator sent, at most the last
  // one, in flight when the view stopped, uncounted.
  EXPECT_GE(answered, CountShown());
  EXPECT_LE(answered, CountShown() + 1);
  RunAWhile();
  EXPECT_EQ(Answered(), answered);
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(form->StatusText(), kWaitingText);
  EXPECT_EQ(toggles, (QList<bool>{true, false}));
}

TEST_F(WatchScreenTest, ChoosingAnotherPortStopsIt) {
  watch->trigger();
  ASSERT_TRUE(RunUntil([&] { return CountShown() >= 2; }));

  form->ComboBox->setCurrentIndex(1);
  emit form->ComboBox->activated(1);

  AwaitTheEnd();
  const int answered = Answered();
  RunAWhile();
  EXPECT_EQ(Answered(), answered);
  EXPECT_EQ(toggles, (QList<bool>{true, false}));
}

// A calculator that stops answering ends the view after a few requests in
// a row, its reason in the status bar; one failure alone does not.
TEST_F(WatchScreenTest, FailuresInARowStopItAndTheReasonStays) {
  // From the second screen on the calculator answers no more: set on the
  // requests' own thread, as the third request begins.
  std::atomic<bool> silenced{false};
  hooked.beforeWrite = [&] {
    if (silenced || Answered() < 2) return;
    silenced = true;
    calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  };
  watch->trigger();
  ASSERT_TRUE(RunUntil([&] { return !watch->isChecked(); }));
  AwaitTheEnd();
  hooked.beforeWrite = nullptr;
  calculator.Calculator().SetAnswerFaults({});

  const QString reason = statuses.last();
  EXPECT_FALSE(reason.startsWith(QStringLiteral("Live view:"))) << reason.toStdString();
  EXPECT_NE(reason, QString::fromStdString(kErrorText));
  EXPECT_EQ(CountShown(), 2);
  EXPECT_EQ(Answered(), 2);
  RunAWhile();
  EXPECT_EQ(Answered(), 2);
  EXPECT_EQ(form->StatusText(), reason.toStdString());
}

TEST_F(WatchScreenTest, OneFailureIsAskedAgainAndTheViewGoesOn) {
  std::atomic<bool> silenced{false};
  hooked.beforeWrite = [&] {
    if (silenced || Answered() < 2) return;
    silenced = true;
    calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  };
  // The reason shown: no request runs until it is asked again, so the
  // calculator may answer again from here on.
  const QMetaObject::Connection answering =
      QObject::connect(form->StatusBar, &QStatusBar::messageChanged, form.get(), [&](const QString& text) {
        if (silenced && !text.startsWith(QStringLiteral("Live view:"))) calculator.Calculator().SetAnswerFaults({});
      });
  watch->trigger();
  ASSERT_TRUE(RunUntil([&] { return CountShown() >= 4 || !watch->isChecked(); }));
  EXPECT_TRUE(watch->isChecked());
  EXPECT_GE(CountShown(), 4);
  watch->trigger();
  AwaitTheEnd();
  QObject::disconnect(answering);
}

// F6 pressed while F5's request is under way starts the view, which goes on
// from that request's end.
TEST_F(WatchScreenTest, F6DuringARequestStartsTheViewAfterIt) {
  bool pressed = false;
  hooked.beforeWrite = [&] {
    if (std::exchange(pressed, true)) return;
    QWidget* window = form.get();
    QMetaObject::invokeMethod(
        window, [window] { QTest::keyClick(window, Qt::Key_F6); }, Qt::QueuedConnection);
  };

  QTest::keyClick(form.get(), Qt::Key_F5);
  ASSERT_TRUE(RunUntil([&] { return CountShown() >= 2; }));
  EXPECT_TRUE(watch->isChecked());
  EXPECT_EQ(statuses.count(QString::fromStdString(kRequestingText)), 1);
  EXPECT_TRUE(statuses.contains(QString::fromStdString(kRequestingText + kDoneSuffix)));
  watch->trigger();
  AwaitTheEnd();
}

}  // namespace

}  // namespace lumigrab
