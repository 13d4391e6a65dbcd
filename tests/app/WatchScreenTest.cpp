// The live view: F6 and "Watch the screen" ask for the screen again each time
// the answer arrived, from the event loop, until chosen again, another port
// is chosen or a request fails; never started while a request is under way.
#include <QComboBox>
#include <QCoreApplication>
#include <QStatusBar>
#include <QTest>

#include "calculator/ModelRegisters.h"
#include "link/Registers.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// The calculator model, with something to do before each write of the PC's.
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
    watch = MenuEntry(*form, "Watch the screen");
    ASSERT_NE(watch, nullptr);
  }
  void TearDown() override {
    form.reset();
    WindowTest::TearDown();
  }

  // Runs the event loop until done() holds, for a bounded number of rounds
  // and at most a few more requests (each pauses to show its result), so a
  // view that never stops fails the test instead of running it for ever.
  void RunUntil(const std::function<bool()>& done) {
    const int most = Requests() + 5;
    for (int round = 0; round < 3000 && !done() && Requests() <= most; ++round) QTest::qWait(5);
  }
  // Runs the event loop long enough for several more requests to have started.
  static void RunAWhile() {
    for (int round = 0; round < 10; ++round) QTest::qWait(5);
  }

  int Requests() const { return statuses.count(QStringLiteral("Requesting the screen...")); }
  int Answered() { return calculator.Responder().ScreensAcknowledged(); }

  ModelRegisters calculator;
  HookedRegisters hooked{calculator};
  std::unique_ptr<TMainForm> form;
  QAction* watch = nullptr;
};

TEST_F(WatchScreenTest, F6RequestsAgainAndAgainUntilPressedAgain) {
  QTest::keyClick(form.get(), Qt::Key_F6);
  EXPECT_TRUE(watch->isChecked());
  RunUntil([&] { return Answered() >= 3; });
  ASSERT_GE(Answered(), 3);
  // Each answer is shown with the usual texts.
  EXPECT_EQ(statuses.mid(0, 6),
            (QStringList{"Requesting the screen...", "Requesting the screen...Done",
                         "Waiting to recieve...", "Requesting the screen...",
                         "Requesting the screen...Done", "Waiting to recieve..."}));

  QTest::keyClick(form.get(), Qt::Key_F6);
  EXPECT_FALSE(watch->isChecked());
  const int requests = Requests();
  RunAWhile();
  EXPECT_EQ(Requests(), requests);
  EXPECT_TRUE(form->Timer->isActive());
}

TEST_F(WatchScreenTest, ChoosingAnotherPortStopsIt) {
  watch->trigger();
  RunUntil([&] { return Answered() >= 2; });
  ASSERT_GE(Answered(), 2);

  form->ComboBox->setCurrentIndex(1);
  emit form->ComboBox->activated(1);

  EXPECT_FALSE(watch->isChecked());
  const int requests = Requests();
  RunAWhile();
  EXPECT_EQ(Requests(), requests);
}

TEST_F(WatchScreenTest, AFailedRequestStopsIt) {
  watch->trigger();
  RunUntil([&] { return Answered() >= 2; });
  ASSERT_GE(Answered(), 2);
  // The next request goes unanswered; once it has failed the calculator
  // answers again, so a request after it would succeed.
  calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  RunUntil([&] { return statuses.contains(QStringLiteral("Error recieving picture")); });
  calculator.Calculator().SetAnswerFaults({});

  RunUntil([&] { return !watch->isChecked(); });
  EXPECT_FALSE(watch->isChecked());
  EXPECT_TRUE(statuses.contains(QStringLiteral("Error recieving picture")));
  const int requests = Requests();
  RunAWhile();
  EXPECT_EQ(Requests(), requests);
  EXPECT_EQ(statuses.last(), QStringLiteral("Waiting to recieve..."));
}

TEST_F(WatchScreenTest, F6WhileARequestIsUnderWayIsDropped) {
  // F6 pressed (queued) while the PC's first request is under way.
  bool pressed = false;
  hooked.beforeWrite = [&] {
    if (std::exchange(pressed, true)) return;
    QWidget* window = form.get();
    QMetaObject::invokeMethod(
        window, [window] { QTest::keyClick(window, Qt::Key_F6); }, Qt::QueuedConnection);
  };

  QTest::keyClick(form.get(), Qt::Key_F5);
  RunAWhile();

  EXPECT_FALSE(watch->isChecked());
  EXPECT_EQ(Requests(), 1);
  EXPECT_EQ(Answered(), 1);
}

}  // namespace

}  // namespace lumigrab
