// The presenter view (F11): the picture full screen on black, at the largest
// whole factor that fits, each pixel a sharp block, following the pictures
// that arrive, until Esc or F11 leaves it.
#include <QAction>
#include <QElapsedTimer>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "app/Image.h"
#include "app/PresenterView.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class PresenterViewTest : public WindowTest {
 protected:
  // The view of form once it is shown, or nullptr.
  static PresenterView* ViewOf(TMainForm& form) {
    auto* view = form.findChild<QWidget*>(QStringLiteral("presenterWindow"));
    if (view == nullptr || !QTest::qWaitForWindowExposed(view)) return nullptr;
    return static_cast<PresenterView*>(view);
  }

  // Waits, with a limit far above any stall, until condition holds.
  static bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 20000) QTest::qWait(10);
    return condition();
  }

  std::unique_ptr<TMainForm> ActiveForm() {
    auto form = MakeForm();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }
};

// A picture of width x height whose pixels differ from their neighbours.
Picture Checked(int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = (x + y) % 2 ? 0x000000u : 0x55AAFFu - static_cast<uint32_t>(x % 7) * 0x010101u;
  return picture;
}

TEST_F(PresenterViewTest, ShowsTheScreenAtTheLargestWholeFactorOnBlack) {
  const auto form = ActiveForm();
  for (const QSize size : {QSize(240, 128), QSize(96, 64), QSize(160, 100), QSize(320, 240)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    const Picture picture = Checked(size.width(), size.height());
    form->ShowPicture(picture);
    QTest::keyClick(form.get(), Qt::Key_F11);
    PresenterView* view = ViewOf(*form);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(form->findChild<QAction*>("presenterView")->isChecked());
    const QRect monitor = form->screen()->geometry();
    EXPECT_EQ(view->geometry(), monitor);

    const QRect drawn = view->PictureRect();
    const int factor = drawn.width() / size.width();
    EXPECT_EQ(drawn.size(), size * factor);
    EXPECT_TRUE(monitor.width() >= drawn.width() && monitor.height() >= drawn.height());
    EXPECT_TRUE(size.width() * (factor + 1) > monitor.width() || size.height() * (factor + 1) > monitor.height())
        << "factor " << factor << " is not the largest";
    EXPECT_EQ(drawn.center(), QRect(QPoint(0, 0), monitor.size()).center());

    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x)
        if ((shot.pixel(drawn.x() + x, drawn.y() + y) & 0xFFFFFF) != picture.At(x / factor, y / factor)) ++wrong;
    EXPECT_EQ(wrong, 0) << "sharp blocks of " << factor;
    EXPECT_EQ(shot.pixel(monitor.width() - 1, 0) & 0xFFFFFF, 0x000000U) << "on black";

    const QPointer<QWidget> gone(view);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    EXPECT_FALSE(form->findChild<QAction*>("presenterView")->isChecked());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get())) << "the keys go back to the window";
  }
}

TEST_F(PresenterViewTest, F11LeavesAsEscDoesAndTheMenuEntryFollows) {
  const auto form = ActiveForm();
  QAction* entry = form->findChild<QAction*>("presenterView");
  entry->trigger();
  PresenterView* view = ViewOf(*form);
  ASSERT_NE(view, nullptr);
  const QPointer<QWidget> gone(view);
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view));
  QTest::keyClick(view, Qt::Key_F11);
  EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
  EXPECT_FALSE(entry->isChecked());

  // Unchecking the entry leaves the view too.
  entry->trigger();
  view = ViewOf(*form);
  ASSERT_NE(view, nullptr);
  const QPointer<QWidget> goneToo(view);
  entry->setChecked(false);
  EXPECT_TRUE(WaitFor([&] { return goneToo.isNull(); }));

  // The view goes with the window.
  entry->trigger();
  view = ViewOf(*form);
  ASSERT_NE(view, nullptr);
  const QPointer<QWidget> goneWithIt(view);
  ASSERT_TRUE(form->close());
  EXPECT_TRUE(WaitFor([&] { return goneWithIt.isNull(); }));
  EXPECT_FALSE(entry->isChecked());
}

// A picture arriving while the view is shown, a live view's next frame, say,
// is painted there; the corner names the calculator and the live view.
TEST_F(PresenterViewTest, FollowsThePicturesAndNamesTheCalculator) {
  const auto form = ActiveForm();
  form->Model = CalculatorModel::kTi84Plus;
  form->findChild<QAction*>("presenterView")->trigger();
  PresenterView* view = ViewOf(*form);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->caption);
  EXPECT_EQ(view->caption(), "TI-84 Plus");

  PaintCounter paints(view);
  form->ShowPicture(Checked(96, 64));
  EXPECT_TRUE(WaitFor([&] { return paints.count > 0; }));
  EXPECT_EQ(view->PictureRect().size(), QSize(96, 64) * PresenterView::FactorFor({96, 64}, view->size()));

  // Pixels set one by one, as a transfer paints them, are shown once the
  // window is repainted.
  paints.count = 0;
  form->ClearPicture();
  form->SetPixel(0, 0, 0x000000);
  form->RepaintNow();
  EXPECT_TRUE(WaitFor([&] { return paints.count > 0; }));

  auto* live = form->findChild<QAction*>(QStringLiteral("liveView"));
  if (live == nullptr) {
    live = new QAction(form.get());
    live->setObjectName(QStringLiteral("liveView"));
    live->setCheckable(true);
  }
  live->setChecked(true);
  EXPECT_EQ(view->caption(), QString::fromUtf8("TI-84 Plus \u00B7 Live"));
  live->setChecked(false);
}

TEST(PresenterFactorTest, TheLargestWholeFactorThatFits) {
  const struct {
    QSize picture, screen;
    int factor;
  } cases[] = {
      {{240, 128}, {1920, 1080}, 8}, {{96, 64}, {1920, 1080}, 16}, {{320, 240}, {1920, 1080}, 4},
      {{240, 128}, {1280, 1024}, 5}, {{320, 240}, {640, 480}, 2},   {{320, 240}, {639, 480}, 1},
      {{320, 240}, {200, 100}, 1},   {{0, 0}, {800, 600}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PresenterView::FactorFor(c.picture, c.screen), c.factor)
        << c.picture.width() << "x" << c.picture.height() << " on " << c.screen.width() << "x" << c.screen.height();
}

}  // namespace

}  // namespace lumigrab
