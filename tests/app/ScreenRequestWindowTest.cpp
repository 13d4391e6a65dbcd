// Asking the calculator for its screen from the window: F5 and the picture's
// context menu run the request off the window's thread, the status bar tells
// how it went and keeps a failure's reason, and the picture shows the screen
// as a one-layer transfer would. The window takes events, opens its menu and
// closes at any moment of a slow exchange.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/Image.h"
#include "calculator/DemoCalculator.h"
#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "link/HandshakeLink.h"
#include "link/Registers.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using ScreenRequestWindowTest = WindowTest;

// Has F5 pressed on window once the events queued before it are handled.
void QueueF5(QWidget& window) {
  QMetaObject::invokeMethod(
      &window, [&window] { QTest::keyClick(&window, Qt::Key_F5); }, Qt::QueuedConnection);
}

// The calculator model behind a gate the test holds: the PC's first write of
// a request waits there until the test opens it, so the test knows the
// request is under way, and stays so, while it looks at the window. Once
// slowed, every read takes a moment more, so that a whole screen would take
// far longer than any test runs.
class GatedRegisters : public Registers {
 public:
  explicit GatedRegisters(Registers& calculator) : calculator_(calculator) {}
  std::string Claim(uint16_t dataPort) override { return calculator_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override {
    if (slowed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return calculator_.Read(address);
  }
  void Write(uint16_t address, uint16_t value) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (closed_) {
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !closed_; });
      }
    }
    calculator_.Write(address, value);
  }

  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    reached_ = false;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
    changed_.notify_all();
  }
  bool Reached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
  }

  std::atomic<bool> slowed{false};

 private:
  Registers& calculator_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  bool reached_ = false;
};

// Refuses every port, as where nothing stands behind the entry.
class NoPortRegisters : public Registers {
 public:
  std::string Claim(uint16_t) override { return "there is no parallel port"; }
  uint16_t Read(uint16_t) override { return 0xFFFF; }
  void Write(uint16_t, uint16_t) override {}
};

// The calculator stops answering after `writes` writes of the PC's: its
// screen breaks off part-way.
class CutShortRegisters : public Registers {
 public:
  CutShortRegisters(Registers& calculator, int writes) : calculator_(calculator), left_(writes) {}
  std::string Claim(uint16_t dataPort) override { return calculator_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override { return left_ > 0 ? calculator_.Read(address) : 0xFFFF; }
  void Write(uint16_t address, uint16_t value) override {
    if (left_ > 0 && --left_ > 0) calculator_.Write(address, value);
  }

 private:
  Registers& calculator_;
  int left_;
};

// Shows the picture's context menu as a right-click does; true once it was
// seen open (it is closed again at once).
bool ContextMenuOpens(TMainForm& form) {
  bool seen = false;
  WhenShown close([] { return QApplication::activePopupWidget(); },
                  [&seen](QWidget* menu) {
                    seen = qobject_cast<QMenu*>(menu) != nullptr;
                    menu->close();
                  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), form.Image->mapToGlobal(QPoint(20, 20)));
  QApplication::sendEvent(form.Image, &event);
  return seen;
}

// A queued event posted now is handled by the window's event loop.
bool QueuedEventIsHandled(TMainForm& form) {
  bool handled = false;
  QMetaObject::invokeMethod(&form, [&handled] { handled = true; }, Qt::QueuedConnection);
  return QTest::qWaitFor([&handled] { return handled; }, kEventLimitMs);
}

TEST_F(ScreenRequestWindowTest, F5ShowsTheDemoCalculatorsScreenPixelForPixel) {
  // A demo that sends no picture of its own during the test, at full speed.
  DemoCalculator demo(SampleScreens(), {.accessTime = {}, .firstDelay = std::chrono::hours(1)});
  const auto form = ActiveFormRecordingStatuses(LinkOn(demo));
  statuses.clear();

  GetScreen(*form);

  EXPECT_EQ(form->Image->ToPicture(), NearestGreys(SampleScreens()[0].picture, 1));
  // "Done" stays until something else happens.
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done"}));
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 1);
}

// While the calculator holds the exchange, the window handles its events,
// opens its context menu and is asked for nothing by the timer; F5 pressed
// meanwhile is dropped. Once the calculator goes on, the screen is shown.
TEST_F(ScreenRequestWindowTest, TheWindowStaysResponsiveWhileTheCalculatorHoldsTheRequest) {
  ModelRegisters calculator;
  GatedRegisters gated(calculator);
  const auto form = ActiveFormRecordingStatuses(LinkOn(gated));
  gated.Close();
  statuses.clear();

  QTest::keyClick(form.get(), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gated.Reached(); }, kEventLimitMs));

  EXPECT_TRUE(QueuedEventIsHandled(*form));
  EXPECT_TRUE(ContextMenuOpens(*form));
  QueueF5(*form);
  EXPECT_TRUE(QueuedEventIsHandled(*form));
  EXPECT_FALSE(form->Timer->isActive()) << "the reception cycle would share the link";
  EXPECT_EQ(form->StatusText(), kRequestingText);

  gated.Open();
  AwaitRequest(*form);
  EXPECT_EQ(calculator.Responder().ScreensAcknowledged(), 1);
  EXPECT_EQ(form->StatusText(), kRequestingText + kDoneSuffix);
  EXPECT_EQ(statuses.count(QString::fromStdString(kRequestingText)), 1) << "the second F5 was dropped";
}

TEST_F(ScreenRequestWindowTest, TheContextMenuOffersItAndAFailureKeepsThePictureAndTheReason) {
  // A calculator that does not take the request; its twin says why, as
  // the command line would.
  ModelRegisters calculator;
  calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  ModelRegisters twin;
  twin.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  HandshakeLink twinLink(twin);
  twinLink.SelectPort(0);
  Picture unused;
  std::string reason;
  ASSERT_FALSE(RequestScreen(twinLink, CalculatorModel::kAuto, unused, reason));
  ASSERT_FALSE(reason.empty());

  const auto form = ActiveFormRecordingStatuses(LinkOn(calculator));
  EXPECT_EQ(form->Image->contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction* action = form->findChild<QAction*>(QStringLiteral("getScreen"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(form->Image->actions().value(0), action);
  EXPECT_EQ(action->text(), QStringLiteral("Get screen"));
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F5));

  form->SetPixel(10, 20, 0x000000);
  const Picture before = form->Image->ToPicture();
  statuses.clear();

  action->trigger();
  AwaitRequest(*form);

  EXPECT_EQ(form->Image->ToPicture(), before);
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", QString::fromStdString(reason)}));
  // The reason stays while the window waits on.
  for (int tick = 0; tick < 20; ++tick) form->TimerTimer();
  EXPECT_EQ(form->StatusText(), reason);
  EXPECT_EQ(calculator.DataRegister(), 3);  // the link is left released
}

// Whatever goes wrong on the link ends in words: a calculator that never
// answers, one that holds its answer, one that breaks off part-way and one
// that is not the model asked.
TEST_F(ScreenRequestWindowTest, EveryBadAnswerEndsInAReason) {
  struct Case {
    const char* what;
    std::vector<AnswerFault> faults;
    int writesBeforeCut;  // 0: none
    CalculatorModel asked;
  } cases[] = {
      {"no answer", {{.bit = 0, .silent = true}}, 0, CalculatorModel::kAuto},
      {"an answer held", {{.bit = 0, .keepAnswer = true}}, 0, CalculatorModel::kAuto},
      {"a screen broken off", {}, 200, CalculatorModel::kTi92},
      {"another model", {}, 0, CalculatorModel::kTi89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelRegisters calculator(CalculatorModel::kTi92);
    calculator.Calculator().SetAnswerFaults(c.faults);
    CutShortRegisters cut(calculator, c.writesBeforeCut > 0 ? c.writesBeforeCut : 1 << 30);
    const auto form = ActiveFormRecordingStatuses(LinkOn(cut));
    form->Model = c.asked;
    statuses.clear();

    GetScreen(*form);

    ASSERT_EQ(statuses.size(), 2) << statuses.join(" | ").toStdString();
    EXPECT_EQ(statuses[0], QString::fromStdString(kRequestingText));
    EXPECT_FALSE(statuses[1].isEmpty());
    EXPECT_NE(statuses[1], QString::fromStdString(kRequestingText + kDoneSuffix));
    EXPECT_NE(statuses[1], QString::fromStdString(kErrorText)) << "the reason, not a word for any failure";
    EXPECT_EQ(calculator.Responder().ScreensAcknowledged(), 0);
  }
}

TEST_F(ScreenRequestWindowTest, AFailedRequestWithNoPortBehindTheEntrySaysSoAgain) {
  NoPortRegisters backend;
  const auto form = ActiveFormRecordingStatuses(LinkOn(backend));
  const QString noAccess = "No access to LPT1: there is no parallel port";
  ASSERT_EQ(form->StatusText(), noAccess.toStdString());
  statuses.clear();

  GetScreen(*form);

  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", noAccess}));
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), noAccess);
  EXPECT_TRUE(form->Timer->isActive());
}

// Closing the window while a slow screen comes ends the request at once,
// rather than waiting for the calculator, and writes the settings as any
// close does.
TEST_F(ScreenRequestWindowTest, ClosingDuringASlowScreenEndsItAndWritesTheSettings) {
  ModelRegisters calculator;
  GatedRegisters gated(calculator);
  auto form = ActiveFormRecordingStatuses(LinkOn(gated));
  gated.Close();
  QTest::keyClick(form.get(), Qt::Key_F5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gated.Reached(); }, kEventLimitMs));
  // From here on a whole screen would take minutes.
  gated.slowed = true;
  gated.Open();

  EXPECT_TRUE(form->close());

  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(calculator.Responder().ScreensAcknowledged(), 0) << "the screen was waited for, not cut off";
  QFile file(SettingsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("LPT=1"));
  form.reset();  // nothing left running that would use the registers
}

}  // namespace

}  // namespace lumigrab
