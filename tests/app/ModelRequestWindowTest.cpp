// The window's model (--model) in its screen requests: F5, the context menu
// and the live view address it, each calculator of the family answers
// with its own display's size, and the demo plays the model it is told.
#include <algorithm>

#include <QFile>
#include <QTest>

#include "app/Image.h"
#include "calculator/DemoCalculator.h"
#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using Model = CalculatorModel;

// The screen a window shows after `model` answered with `screen`: one layer,
// its display's part only.
Picture Shown(const Picture& screen, Model model) {
  const CalculatorRow& row = CalculatorRowOf(model);
  const Picture oneLayer = NearestGreys(screen, 1);
  Picture picture(row.visibleWidth, row.visibleHeight);
  for (int y = 0; y < row.visibleHeight; ++y)
    for (int x = 0; x < row.visibleWidth; ++x) picture.At(x, y) = oneLayer.At(x, y);
  return picture;
}

// How many screen requests the PC addressed with id.
int RequestsTo(const std::vector<uint8_t>& sent, uint8_t id) {
  int count = 0;
  for (size_t at = 0; at + 4 <= sent.size(); ++at)
    if (sent[at] == id && sent[at + 1] == 0x6D && sent[at + 2] == 0 && sent[at + 3] == 0) ++count;
  return count;
}

class ModelRequestWindowTest : public WindowTest {
 protected:
  std::unique_ptr<TMainForm> ActiveForm(Model model, Registers& registers) {
    auto form = MakeForm(LinkOn(registers));
    form->Model = model;
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  const Picture screen = SampleScreens().at(0).picture;
};

TEST_F(ModelRequestWindowTest, EachCalculatorShowsItsOwnDisplay) {
  const struct {
    Model calculator;
    Model asked;
    uint8_t pcId;  // the address the request must go to
  } cases[] = {
      {Model::kTi89, Model::kTi89, 0x08},
      {Model::kTi89Titanium, Model::kTi89Titanium, 0x08},
      {Model::kTi89, Model::kAuto, 0x08},
      {Model::kTi92Plus, Model::kTi92Plus, 0x08},
      {Model::kVoyage200, Model::kAuto, 0x08},
      {Model::kTi92, Model::kTi92, 0x09},
      {Model::kTi92, Model::kAuto, 0x09},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CalculatorRowOf(c.calculator).name) + " asked as " +
                 CalculatorRowOf(c.asked).option);
    ModelRegisters calculator(c.calculator);
    calculator.Responder().SetScreen(screen);
    const auto form = ActiveForm(c.asked, calculator);

    GetScreen(*form);

    EXPECT_EQ(calculator.Responder().ScreensAcknowledged(), 1);
    EXPECT_EQ(RequestsTo(calculator.Received(), c.pcId), 1);
    EXPECT_EQ(form->Image->ToPicture(), Shown(screen, c.calculator));
    EXPECT_EQ(form->StatusText(), kRequestingText + kDoneSuffix);
  }
}

// A calculator that ignores packets to other models does not answer a
// request addressed to another: the window asked the model it was given.
TEST_F(ModelRequestWindowTest, TheMenuAsksTheWindowsModelOnly) {
  ModelRegisters ti92(Model::kTi92);
  const auto form = ActiveForm(Model::kTi89, ti92);
  form->SetPixel(3, 4, 0x000000);
  const Picture before = form->Image->ToPicture();

  MenuEntry(*form, "Get screen")->trigger();
  AwaitRequest(*form);

  EXPECT_EQ(ti92.Responder().ScreensAcknowledged(), 0);
  EXPECT_GE(RequestsTo(ti92.Received(), 0x08), 1);
  EXPECT_EQ(RequestsTo(ti92.Received(), 0x09), 0);
  EXPECT_EQ(form->Image->ToPicture(), before);
}

// Watching with auto: the first answer names the calculator, and the view
// asks it by its own address from then on instead of trying each in turn.
TEST_F(ModelRequestWindowTest, WatchingAsksTheCalculatorThatAnswered) {
  ModelRegisters ti92(Model::kTi92);
  ti92.Responder().SetScreen(screen);
  const auto form = ActiveForm(Model::kAuto, ti92);
  QAction* watch = MenuEntry(*form, "Live view");
  ASSERT_NE(watch, nullptr);

  watch->trigger();
  // Told by the status bar, on the window's thread: the calculator is the
  // request's while one runs.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->StatusText().starts_with("Live view: 3 frames") || !watch->isChecked(); }, kEventLimitMs));
  watch->trigger();
  AwaitRequest(*form);  // the one still under way

  ASSERT_GE(ti92.Responder().ScreensAcknowledged(), 3);
  EXPECT_EQ(RequestsTo(ti92.Received(), 0x08), 1) << "auto tried the other address only once";
  // Each answered, but for the one the stop cut short.
  EXPECT_GE(RequestsTo(ti92.Received(), 0x09), ti92.Responder().ScreensAcknowledged());
  EXPECT_LE(RequestsTo(ti92.Received(), 0x09), ti92.Responder().ScreensAcknowledged() + 1);
  EXPECT_EQ(form->Image->ToPicture(), Shown(screen, Model::kTi92));
}

// The calculator that answered auto is kept in the settings file under a key
// of its own when the window closes, and asked first at the next start: a
// TI-85 found where a TI-86 was remembered replaces it, and a file that
// named none and saw no answer keeps only its port.
TEST_F(ModelRequestWindowTest, TheCalculatorThatAnsweredIsRememberedForTheNextStart) {
  WriteSettings("[Settings]\nLPT=1\nCalculator=ti86\n");
  ModelRegisters ti85(Model::kTi85);
  ti85.Responder().SetScreen(screen);
  {
    const auto form = ActiveForm(Model::kAuto, ti85);
    EXPECT_EQ(form->CalculatorSession().PreferredModel(), Model::kTi86);
    GetScreen(*form);
    EXPECT_EQ(ti85.Responder().ScreensAcknowledged(), 1);
    // The remembered TI-86 was asked first, at its own address.
    const std::vector<uint8_t> sent = ti85.Received();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 4), (std::vector<uint8_t>{0x06, 0x6D, 0, 0}));
    EXPECT_EQ(form->Image->ToPicture(), Shown(screen, Model::kTi85));
    form->close();
  }
  QFile file(SettingsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Settings]\nLPT=1\nCalculator=ti85\n"));
  file.close();

  WriteSettings("[Settings]\nLPT=1\n");
  {
    ModelRegisters nobody(Model::kTi92);
    const auto form = ActiveForm(Model::kAuto, nobody);
    EXPECT_EQ(form->CalculatorSession().PreferredModel(), Model::kAuto);
    form->close();
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("[Settings]\nLPT=1\n"));
}

TEST_F(ModelRequestWindowTest, TheDemoPlaysTheModelItIsTold) {
  DemoCalculator::Options options{.accessTime = {}, .firstDelay = std::chrono::hours(1)};
  options.model = Model::kTi89;
  DemoCalculator demo(SampleScreens(), options);
  const auto form = ActiveForm(Model::kAuto, demo);

  GetScreen(*form);

  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 1);
  EXPECT_EQ(form->Image->ToPicture(), Shown(ModelSamplePicture(CalculatorRowOf(Model::kTi89)), Model::kTi89));
}

}  // namespace

}  // namespace lumigrab
