// Asking the calculator for its screen from the window: F5 and the picture's
// context menu run the request, the status bar tells how it went, and the
// picture shows the screen as a one-layer transfer would.
#include <QAction>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "WindowTest.h"
#include "app/Image.h"
#include "device/DemoCalculator.h"
#include "device/LayerEncoding.h"
#include "device/ModelPortBackend.h"
#include "device/SampleScreens.h"

namespace {

class ScreenRequestWindowTest : public WindowTest {
 protected:
  // A shown, active window whose status texts are recorded in `statuses`.
  std::unique_ptr<TMainForm> ActiveForm() {
    auto form = MakeForm();
    QObject::connect(form->StatusBar, &QStatusBar::messageChanged,
                     [this](const QString& text) { statuses << text; });
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  QStringList statuses;
};

TEST_F(ScreenRequestWindowTest, F5ShowsTheDemoCalculatorsScreenPixelForPixel) {
  const auto form = ActiveForm();
  // A demo that sends no picture of its own during the test, at full speed.
  DemoCalculator demo(SampleScreens(), {.accessTime = {}, .firstDelay = std::chrono::hours(1)});
  UsePortBackend(&demo);
  statuses.clear();

  QTest::keyClick(form.get(), Qt::Key_F5);

  EXPECT_EQ(form->Image->ToPicture(), NearestGreys(SampleScreens()[0].picture, 1));
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done",
                                   "Waiting to recieve..."}));
  EXPECT_TRUE(form->Timer->isActive());
  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 1);
}

TEST_F(ScreenRequestWindowTest, TheContextMenuOffersItAndAFailureKeepsThePicture) {
  const auto form = ActiveForm();
  EXPECT_EQ(form->Image->contextMenuPolicy(), Qt::ActionsContextMenu);
  const QList<QAction*> actions = form->Image->actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Request screen"));
  EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::Key_F5));

  // A calculator that does not take the request.
  ModelPortBackend calculator;
  calculator.Device().SetAnswerFaults({{.bit = 0, .silent = true}});
  UsePortBackend(&calculator);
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

}  // namespace
