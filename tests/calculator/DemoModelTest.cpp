// The demo calculator made as the model the user asks for: it answers screen
// requests with that model's id, at its address only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "calculator/DemoExchange.h"
#include "calculator/DemoLink.h"
#include "exchange/choice/ScreenSession.h"
#include "calculator/SampleScreens.h"
#include "chooser/OpenLink.h"
#include "image/ScreenPicture.h"
#include "tests/support/Fakes.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using ::testing::HasSubstr;

class DemoModelTest : public ::testing::Test {};

// The part of picture the model's display shows.
Picture PictureOnCanvasOf(const Picture& picture, const CalculatorRow& row) {
  Picture shown(row.visibleWidth, row.visibleHeight);
  for (int y = 0; y < row.visibleHeight; ++y)
    for (int x = 0; x < row.visibleWidth; ++x) shown.At(x, y) = picture.At(x, y);
  return shown;
}

TEST_F(DemoModelTest, TheDemoAnswersAsTheModelAsked) {
  struct Case {
    CalculatorModel model;   // --model for the demo
    CalculatorModel named;   // what auto names it
    int width;
  };
  const Case cases[] = {
      {CalculatorModel::kAuto, CalculatorModel::kTi92, 240},
      {CalculatorModel::kTi92, CalculatorModel::kTi92, 240},
      {CalculatorModel::kVoyage200, CalculatorModel::kTi92Plus, 240},
      {CalculatorModel::kTi89Titanium, CalculatorModel::kTi89, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CalculatorRowOf(c.model).name);
    BackendChoice choice;
    choice.kind = LinkKind::kDemo;
    choice.model = c.model;
    std::string error;
    const auto demo = OpenLink(choice, error);
    ASSERT_TRUE(demo) << error;
    demo->Open();
    Picture picture;
    CalculatorModel answered = CalculatorModel::kAuto;
    ASSERT_TRUE(RequestScreen(*demo, CalculatorModel::kAuto, picture, error,
                              kAnswerWait, &answered))
        << error;
    EXPECT_EQ(answered, c.named);
    EXPECT_EQ(picture.Width(), c.width);
    // Asked as another model, it stays silent.
    const CalculatorModel other =
        c.named == CalculatorModel::kTi92 ? CalculatorModel::kTi89 : CalculatorModel::kTi92;
    EXPECT_FALSE(RequestScreen(*demo, other, picture, error,
                               std::chrono::milliseconds(200)));
    EXPECT_THAT(error, HasSubstr("did not answer the screen request; try --model auto"));
  }
}

// The colours a picture holds, and whether each is a grey.
std::set<uint32_t> ColoursOf(const Picture& picture) {
  return {picture.Pixels().begin(), picture.Pixels().end()};
}
bool AllGrey(const std::set<uint32_t>& colours) {
  for (uint32_t c : colours)
    if ((c >> 16 & 0xFF) != (c & 0xFF) || (c >> 8 & 0xFF) != (c & 0xFF)) return false;
  return true;
}

// A demo that sends no grey transfer meanwhile, so only the request runs,
// and the requests as the demo's exchange speaks them.
struct QuietDemo {
  explicit QuietDemo(CalculatorModel model, std::shared_ptr<const DemoModelChoice> played = nullptr)
      : session(std::make_unique<DemoExchange>(model, played)) {
    DemoCalculator::Options options{.accessTime = {}, .firstDelay = std::chrono::hours(1)};
    options.model = model;
    link = DemoLink::Make(SampleScreens(), options, std::move(played));
    link->SelectPort(0);
  }
  bool Request(CalculatorModel asked, Picture& picture, std::string& error, CalculatorModel* answered = nullptr) {
    return RequestScreen(session, *link, asked, picture, error, kAnswerWait, answered);
  }

  ScreenSession session;
  std::unique_ptr<DemoLink> link;
};

// Every model of the table answers as itself, named or found by auto, with a
// screen of its own size and kind: colour for the CEs and the C Silver
// Edition, greys for the TI-Nspire, black and white for the rest.
TEST_F(DemoModelTest, EveryModelAnswersWithAScreenOfItsOwnKind) {
  for (const CalculatorRow& row : kCalculatorRows) {
    if (row.model == CalculatorModel::kAuto) continue;
    SCOPED_TRACE(row.name);
    QuietDemo demo(row.model);
    // auto too where it is found at once (the others wait out each address
    // asked before theirs; TheDemoAnswersAsTheModelAsked has some).
    std::vector<CalculatorModel> asks = {row.model};
    if (!OnLinkPort(row) || row.readyCheck) asks.push_back(CalculatorModel::kAuto);
    for (const CalculatorModel asked : asks) {
      Picture picture;
      std::string error;
      CalculatorModel answered = CalculatorModel::kAuto;
      ASSERT_TRUE(demo.Request(asked, picture, error, &answered)) << error;
      // auto cannot tell models alike on the link port apart; it names the first.
      EXPECT_EQ(CalculatorRowOf(answered).answerId, row.answerId);
      if (asked == row.model || !OnLinkPort(row)) {
        EXPECT_EQ(answered, row.model);
      }
      EXPECT_EQ(picture.Width(), row.visibleWidth);
      EXPECT_EQ(picture.Height(), row.visibleHeight);
      const std::set<uint32_t> colours = ColoursOf(picture);
      switch (row.format) {
        case PixelFormat::kMono1:
          EXPECT_EQ(colours, (std::set<uint32_t>{0x000000, 0xFFFFFF}));
          break;
        case PixelFormat::kGrey4:
          EXPECT_TRUE(AllGrey(colours));
          EXPECT_GE(colours.size(), 16u);
          break;
        case PixelFormat::kRgb565:
          EXPECT_FALSE(AllGrey(colours));
          break;
      }
      // A model that draws its own screen shows exactly that one.
      if (row.visibleWidth != kPictureWidth || row.format != PixelFormat::kMono1) {
        EXPECT_EQ(picture, PictureOnCanvasOf(ScreenPicture(ModelSampleScreen(row)), row));
      }
    }
  }
}

// A model with only its own USB port, asked as another model, says which it is.
TEST_F(DemoModelTest, AModelWithOnlyItsOwnPortNamesItselfToAnotherModelsRequest) {
  QuietDemo demo(CalculatorModel::kTi84PlusCe);
  Picture picture;
  std::string error;
  EXPECT_FALSE(demo.Request(CalculatorModel::kTi89, picture, error));
  EXPECT_EQ(error, "the demo calculator is a TI-84 Plus CE, not a TI-89; use --model auto or --model ti84plusce");
}

// The model chosen while the demo runs answers from the next request on,
// whatever the demo was made as.
TEST_F(DemoModelTest, TheModelChosenAnswersTheNextRequest) {
  const auto played = std::make_shared<DemoModelChoice>(CalculatorModel::kTi92);
  QuietDemo demo(CalculatorModel::kTi92, played);
  for (const CalculatorModel model : {CalculatorModel::kTi84PlusCe, CalculatorModel::kTi83Plus,
                                      CalculatorModel::kNspire, CalculatorModel::kTi84PlusCse,
                                      CalculatorModel::kTi92}) {
    SCOPED_TRACE(CalculatorRowOf(model).name);
    played->Set(model);
    Picture picture;
    std::string error;
    CalculatorModel answered = CalculatorModel::kAuto;
    ASSERT_TRUE(demo.Request(model, picture, error, &answered)) << error;
    EXPECT_EQ(answered, model);
    EXPECT_EQ(picture.Width(), CalculatorRowOf(model).visibleWidth);
  }
}

}  // namespace

}  // namespace lumigrab
