// The demo's Demo calculator menu: every model of the table, one checked,
// and F5 answered as the model chosen, with that model's own screen.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTest>

#include "app/DemoMenu.h"
#include "app/Image.h"
#include "calculator/DemoLink.h"
#include "calculator/SampleScreens.h"
#include "image/PictureRegion.h"
#include "image/ScreenPicture.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

class DemoMenuTest : public WindowTest {
 protected:
  // A window on a demo that sends no grey transfer meanwhile, with its menu.
  std::unique_ptr<TMainForm> DemoForm(CalculatorModel model) {
    DemoCalculator::Options options{.accessTime = {}, .firstDelay = std::chrono::hours(1)};
    options.model = model;
    auto form = MakeForm(DemoLink::Make(SampleScreens(), options, played_));
    form->Model = model;
    new DemoMenu(*form, played_);
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  std::shared_ptr<DemoModelChoice> played_ = std::make_shared<DemoModelChoice>();
};

TEST_F(DemoMenuTest, ListsEveryModelWithTheOnePlayedChecked) {
  const auto form = DemoForm(CalculatorModel::kAuto);
  auto* action = form->findChild<QAction*>(QStringLiteral("demoModel"));
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QStringLiteral("Demo calculator"));
  EXPECT_TRUE(form->Image->actions().contains(action)) << "in the picture's context menu";
  ASSERT_NE(action->menu(), nullptr);
  QStringList names, checked;
  for (QAction* entry : action->menu()->actions()) {
    names << entry->text();
    if (entry->isChecked()) checked << entry->text();
    EXPECT_TRUE(entry->isCheckable());
    ASSERT_NE(entry->actionGroup(), nullptr);
    EXPECT_TRUE(entry->actionGroup()->isExclusive());
  }
  QStringList models;
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model != CalculatorModel::kAuto) models << QString::fromUtf8(row.name);
  EXPECT_EQ(names, models);
  EXPECT_EQ(checked, QStringList{QStringLiteral("TI-92")});  // what auto finds in the demo
}

// Each model chosen from the menu answers F5 with its own screen, whichever
// the window was started as.
TEST_F(DemoMenuTest, F5AnswersAsTheModelChosen) {
  const auto form = DemoForm(CalculatorModel::kTi92);
  auto* menu = form->findChild<QAction*>(QStringLiteral("demoModel"))->menu();
  for (const CalculatorModel model : {CalculatorModel::kTi84PlusCe, CalculatorModel::kTi84Plus,
                                      CalculatorModel::kNspire, CalculatorModel::kTi84PlusCse}) {
    const CalculatorRow& row = CalculatorRowOf(model);
    SCOPED_TRACE(row.name);
    for (QAction* entry : menu->actions())
      if (entry->text() == QString::fromUtf8(row.name)) entry->trigger();
    EXPECT_EQ(form->Model, model);
    EXPECT_EQ(played_->Get(), model);

    QTest::keyClick(form.get(), Qt::Key_F5);
    const Picture expected = PictureOnCanvas(ScreenPicture(ModelSampleScreen(row)), row.visibleWidth,
                                             row.visibleHeight);
    QTRY_VERIFY_WITH_TIMEOUT(form->Image->ToPicture() == expected, 60000);
  }
}

}  // namespace

}  // namespace lumigrab
