// Asking the calculator for its screen from the window: F5 and the picture's
// context menu run the request, the status bar tells how it went, and the
// picture shows the screen as a one-layer transfer would.
#include <QAction>
#include <QCoreApplication>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "app/Image.h"
#include "calculator/DemoCalculator.h"
#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "link/Registers.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

using ScreenRequestWindowTest = WindowTest;

// Has F5 pressed on window once the events queued before it are handled, as
// a key press that arrives while the window is busy is handled once it is free.
void QueueF5(QWidget& window) {
  QMetaObject::invokeMethod(
      &window, [&window] { QTest::keyClick(&window, Qt::Key_F5); }, Qt::QueuedConnection);
}

// The demo calculator, with F5 pressed again (queued) while the PC's first
// request is under way.
class PressedDuringTheRequest : public Registers {
 public:
  PressedDuringTheRequest(DemoCalculator& demo, int presses) : demo_(demo), presses_(presses) {}
  std::string Claim(uint16_t dataPort) override { return demo_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override { return demo_.Read(address); }
  void Write(uint16_t address, uint16_t value) override {
    if (window != nullptr)
      for (; presses_ > 0; --presses_) QueueF5(*window);
    demo_.Write(address, value);
  }

  QWidget* window = nullptr;  // where the presses go, once it is there

 private:
  DemoCalculator& demo_;
  int presses_;
};

// Refuses every port, as where nothing stands behind the entry.
class NoPortRegisters : public Registers {
 public:
  std::string Claim(uint16_t) override { return "there is no parallel port"; }
  uint16_t Read(uint16_t) override { return 0xFFFF; }
  void Write(uint16_t, uint16_t) override {}
};

TEST_F(ScreenRequestWindowTest, F5ShowsTheDemoCalculatorsScreenPixelForPixel) {
  // A demo that sends no picture of its own during the test, at full speed.
  DemoCalculator demo(SampleScreens(), {.accessTime = {}, .firstDelay = std::chrono::hours(1)});
  const auto form = ActiveFormRecordingStatuses(LinkOn(demo));
  statuses.clear();

  QTest::keyClick(form.get(), Qt::Key_F5);

  EXPECT_EQ(form->Image->ToPicture(), NearestGreys(SampleScreens()[0].picture, 1));
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done",
                                   "Waiting to recieve..."}));
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 1);
}

TEST_F(ScreenRequestWindowTest, TheContextMenuOffersItAndAFailureKeepsThePicture) {
  // A calculator that does not take the request.
  ModelRegisters calculator;
  calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  const auto form = ActiveFormRecordingStatuses(LinkOn(calculator));
  EXPECT_EQ(form->Image->contextMenuPolicy(), Qt::ActionsContextMenu);
  const QList<QAction*> actions = form->Image->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Request screen"));
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::Key_F5));

  form->SetPixel(10, 20, 0x000000);
  const Picture before = form->Image->ToPicture();
  statuses.clear();

  actions[0]->trigger();

  EXPECT_EQ(form->Image->ToPicture(), before);
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Error recieving picture",
                                   "Waiting to recieve..."}));
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(calculator.DataRegister(), 3);  // the link is left released
}

// F5 pressed while a request runs, or while the window has yet to start it,
// is dropped: otherwise each press would run a request of its own
// afterwards, each with its waits and pause, and the window would stay busy
// (and deaf to Close) for all of them.
TEST_F(ScreenRequestWindowTest, PressesWhileARequestIsUnderWayAreDropped) {
  DemoCalculator demo(SampleScreens(), {.accessTime = {}, .firstDelay = std::chrono::hours(1)});
  PressedDuringTheRequest backend(demo, 3);
  const auto form = ActiveFormRecordingStatuses(LinkOn(backend));
  backend.window = form.get();
  statuses.clear();

  for (int press = 0; press < 3; ++press) QueueF5(*form);
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();

  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 1);
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done",
                                   "Waiting to recieve..."}));
  EXPECT_TRUE(form->Timer->isActive());

  // Once the window has caught up, F5 asks again.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 2);
}

TEST_F(ScreenRequestWindowTest, AFailedRequestWithNoPortBehindTheEntrySaysSoAgain) {
  NoPortRegisters backend;
  const auto form = ActiveFormRecordingStatuses(LinkOn(backend));
  const QString noAccess = "No access to LPT1: there is no parallel port";
  ASSERT_EQ(form->StatusText(), noAccess.toStdString());
  statuses.clear();

  QTest::keyClick(form.get(), Qt::Key_F5);

  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Error recieving picture",
                                   "Waiting to recieve...", noAccess}));
  EXPECT_EQ(form->StatusBar->toolTip(), noAccess);
  EXPECT_TRUE(form->Timer->isActive());
}

}  // namespace

}  // namespace lumigrab
