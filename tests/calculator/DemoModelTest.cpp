// The demo calculator made as the model the user asks for: it answers screen
// requests with that model's id, at its address only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "chooser/OpenLink.h"
#include "tests/support/Fakes.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using ::testing::HasSubstr;

class DemoModelTest : public ::testing::Test {};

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

}  // namespace

}  // namespace lumigrab
