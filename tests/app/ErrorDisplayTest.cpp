// The standard error display's text: a full stop closes a message whose last
// character sorts after '.', and only then.
#include <gtest/gtest.h>

#include "app/ErrorDisplay.h"

namespace lumigrab {

namespace {

TEST(ErrorDisplayTest, FullStopFollowsOnlyCharactersAfterIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Stream write error", "Stream write error."},
      {"Cannot create file /tmp/shot.bmp", "Cannot create file /tmp/shot.bmp."},
      {"Cannot create file /tmp/shot2", "Cannot create file /tmp/shot2."},  // digits too
      {"Unable to write to /x/dir/", "Unable to write to /x/dir/."},         // '/' is after '.'
      {"Already closed.", "Already closed."},
      {"Cannot create file (x)", "Cannot create file (x)"},  // ')' sorts before '.'
      {"Something failed!", "Something failed!"},
      {"Cannot create file x-", "Cannot create file x-"},  // '-' sorts before '.'
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorDisplayText(c.message), c.shown) << c.message;
}

}  // namespace

}  // namespace lumigrab
