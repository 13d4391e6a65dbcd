// virtual-ti92's command line and the transfers it plans, faults included.
#include <gtest/gtest.h>

#include "image/LayerEncoding.h"
#include "tests/support/TestPictures.h"
#include "tools/virtual_ti92/VirtualTi92.h"
#include "tools/virtual_ti92/VirtualTi92Command.h"

namespace {

// The first command gives the one option that is required, so whatever else its options hold are
// the defaults: three layers, one picture, three seconds, and no header or stop at all.
TEST(VirtualTi92Command, ReadsEveryOption) {
  const VirtualTi92Command defaults = ParseVirtualTi92Command({"--cable", "c"});
  ASSERT_EQ(defaults.action, VirtualTi92Command::Action::kRun) << defaults.error;
  EXPECT_EQ(defaults.options.cable, "c");
  EXPECT_EQ(defaults.options.image, "");
  EXPECT_EQ(defaults.options.layers, 3);
  EXPECT_EQ(defaults.options.count, 1);
  EXPECT_EQ(defaults.options.intervalSeconds, 3);
  EXPECT_FALSE(defaults.options.header);
  EXPECT_FALSE(defaults.options.stopAfter);

  const VirtualTi92Command all = ParseVirtualTi92Command(
      {"--cable", "c", "--image", "p.png", "--layers", "2", "--count", "4", "--interval", "0.5",
       "--header", "0,83,255", "--stop-after", "100"});
  ASSERT_EQ(all.action, VirtualTi92Command::Action::kRun) << all.error;
  EXPECT_EQ(all.options.image, "p.png");
  EXPECT_EQ(all.options.layers, 2);
  EXPECT_EQ(all.options.count, 4);
  // Half a second shows that the interval keeps its fraction; 0.5 is exact in binary, so plain
  // equality is enough.
  EXPECT_EQ(all.options.intervalSeconds, 0.5);
  EXPECT_EQ(all.options.header, (std::array<uint8_t, 3>{0, 83, 255}));
  EXPECT_EQ(all.options.stopAfter, 100u);

  EXPECT_FALSE(defaults.options.badChecksumOnce);
  // The switch stands before --cable here, so the order of the options must not matter.
  EXPECT_TRUE(ParseVirtualTi92Command({"--bad-checksum-once", "--cable", "c"})
                  .options.badChecksumOnce);
  // "--count=2" must read the same as "--count 2". A closing "--" adds nothing and is no error, as
  // long as no word follows it.
  EXPECT_EQ(ParseVirtualTi92Command({"--cable=c", "--count=2"}).options.count, 2);
  EXPECT_EQ(ParseVirtualTi92Command({"--cable", "c", "--"}).action,
            VirtualTi92Command::Action::kRun);

  EXPECT_EQ(ParseVirtualTi92Command({"--help"}).action, VirtualTi92Command::Action::kHelp);
  EXPECT_EQ(ParseVirtualTi92Command({"--version"}).action, VirtualTi92Command::Action::kVersion);
  EXPECT_EQ(VersionLine("virtual-ti92"), "virtual-ti92 1.0.0.0\n");
}

TEST(VirtualTi92Command, RefusesWhatItCannotUse) {
  // The rows are wrong in one way each: no cable, a cable without its name, numbers out of range,
  // headers that are not three bytes, an unknown option, a stray word, or a value given to a
  // switch. 68,83,256 fails for its last number alone, one past what a byte holds.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--image", "p.png"},
      {"--cable"},
      {"--cable", "c", "--layers", "4"},
      {"--cable", "c", "--layers", "0"},
      {"--cable", "c", "--count", "0"},
      {"--cable", "c", "--interval", "-1"},
      {"--cable", "c", "--header", "68,83"},
      {"--cable", "c", "--header", "68,83,256"},
      {"--cable", "c", "--header", "68,83,1,0"},
      {"--cable", "c", "--header", "68,83,1,"},
      {"--cable", "c", "--header", "D,S,1"},
      {"--cable", "c", "--stop-after", "0"},
      {"--cable", "c", "stray"},
      {"--cable", "c", "--fast", "1"},
      {"--cable", "c", "--", "--count"},  // no operands, even after "--"
      {"--cable", "c", "--bad-checksum-once=1"},
  };
  for (const auto& words : cases) {
    const VirtualTi92Command command = ParseVirtualTi92Command(words);
    EXPECT_EQ(command.action, VirtualTi92Command::Action::kError) << ::testing::PrintToString(words);
    // An error must also carry a reason, as the action by itself would leave the user with nothing
    // to read.
    EXPECT_FALSE(command.error.empty());
  }
}

// Transfer 0 is planned with both faults and transfer 1 with neither, from the same options, so
// the faults must depend on the index and not on the options being changed in between.
TEST(PlannedTransfer, FaultsTouchOnlyTheFirstTransfer) {
  VirtualTi92Options options;
  options.layers = 2;
  options.header = std::array<uint8_t, 3>{68, 83, 9};
  options.stopAfter = 1000;
  const std::vector<uint8_t> whole = EncodeTransfer(AllGreys(), 2);

  const std::vector<uint8_t> first = PlannedTransfer(AllGreys(), options, 0);
  // The cut is at 1000 of 3 + 2 * 3840 = 7683 bytes and counts the header, which leaves 997 bytes
  // of layer data to compare from byte 3 on.
  ASSERT_EQ(first.size(), 1000u);
  EXPECT_EQ(first[2], 9);
  EXPECT_TRUE(std::equal(first.begin() + 3, first.end(), whole.begin() + 3));
  EXPECT_EQ(PlannedTransfer(AllGreys(), options, 1), whole);

  options.stopAfter = whole.size() + 5;  // longer than the transfer: all of it
  // A stop beyond the end must not pad the transfer or read past it: 7688 asked for still gives
  // 7683.
  EXPECT_EQ(PlannedTransfer(AllGreys(), options, 0).size(), whole.size());
}

}  // namespace
