// virtual-ti92's command line and the transfers it plans, faults included.
#include <gtest/gtest.h>

#include "image/LayerEncoding.h"
#include "tests/support/TestPictures.h"
#include "tools/virtual_calculator/VirtualCalculator.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

// A command line with just --cable must still run, so the first block pins the default of each
// option left out. The optional header and stop-after come out empty rather than zero, which is
// how "not asked for" is told from a given value.
TEST(VirtualCalculatorCommand, ReadsEveryOption) {
  const VirtualCalculatorCommand defaults = ParseVirtualCalculatorCommand({"--cable", "c"});
  ASSERT_EQ(defaults.action, VirtualCalculatorCommand::Action::kRun) << defaults.error;
  EXPECT_EQ(defaults.options.cable, "c");
  EXPECT_EQ(defaults.options.image, "");
  EXPECT_EQ(defaults.options.layers, 3);
  EXPECT_EQ(defaults.options.count, 1);
  EXPECT_EQ(defaults.options.intervalSeconds, 3);
  EXPECT_FALSE(defaults.options.header);
  EXPECT_FALSE(defaults.options.stopAfter);

  const VirtualCalculatorCommand all = ParseVirtualCalculatorCommand(
      {"--cable", "c", "--image", "p.png", "--layers", "2", "--count", "4", "--interval", "0.5",
       "--header", "0,83,255", "--stop-after", "100"});
  ASSERT_EQ(all.action, VirtualCalculatorCommand::Action::kRun) << all.error;
  EXPECT_EQ(all.options.image, "p.png");
  EXPECT_EQ(all.options.layers, 2);
  EXPECT_EQ(all.options.count, 4);
  EXPECT_EQ(all.options.intervalSeconds, 0.5);
  // 0 and 255 are the two ends a header byte may take; 256 is refused in the test below. Header
  // 0,83,255 therefore has to arrive unchanged, although it is no header a picture would normally
  // carry.
  EXPECT_EQ(all.options.header, (std::array<uint8_t, 3>{0, 83, 255}));
  EXPECT_EQ(all.options.stopAfter, 100u);

  EXPECT_FALSE(defaults.options.badChecksumOnce);
  EXPECT_FALSE(defaults.options.sharedCable);
  // Switches take no value and may stand before or after --cable.
  EXPECT_TRUE(ParseVirtualCalculatorCommand({"--cable", "c", "--shared-cable"}).options.sharedCable);
  EXPECT_TRUE(ParseVirtualCalculatorCommand({"--bad-checksum-once", "--cable", "c"})
                  .options.badChecksumOnce);
  // A value may also be joined to its option with "=". A bare "--" with nothing after it is
  // accepted; one followed by a word is refused below.
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--cable=c", "--count=2"}).options.count, 2);
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--cable", "c", "--"}).action,
            VirtualCalculatorCommand::Action::kRun);

  // Help and version need no --cable, so they must be recognised before a missing cable is treated
  // as an error.
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--help"}).action, VirtualCalculatorCommand::Action::kHelp);
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--version"}).action, VirtualCalculatorCommand::Action::kVersion);
  EXPECT_EQ(ParseVirtualCalculatorCommand({"--cable", "c", "--model", "V200"}).options.model,
            CalculatorModel::kVoyage200);
  EXPECT_EQ(VersionLine("virtual-ti92"), "virtual-ti92 1.0.0.0\n");
}

TEST(VirtualCalculatorCommand, RefusesWhatItCannotUse) {
  // Each row breaks one rule. Layers 0 and 4 fall just outside what is accepted, and a header must
  // be exactly three numbers that fit a byte, so two, four, a trailing comma, 256 and letters all
  // fail. A switch given a value, --version beside another option and --model given twice, even
  // with the same value, are errors too.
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
      {"--version", "--cable", "c"},
      {"--cable", "c", "--model", "ti89", "--model", "ti89"},
  };
  for (const auto& words : cases) {
    const VirtualCalculatorCommand command = ParseVirtualCalculatorCommand(words);
    EXPECT_EQ(command.action, VirtualCalculatorCommand::Action::kError) << ::testing::PrintToString(words);
    EXPECT_FALSE(command.error.empty());
  }
}

// A calculator that only listens sends no picture: an option about the
// pictures sent is a mistake, not something to ignore.
TEST(VirtualCalculatorCommand, ListeningTakesNoOptionAboutThePicturesSent) {
  const std::vector<std::vector<std::string>> refused = {
      {"--count", "3"}, {"--interval", "0"}, {"--header", "68,83,1"}, {"--stop-after", "10"}};
  for (const auto& option : refused) {
    // Both orders are tried because the clash can be known for certain only once all the words are
    // read: with --listen last, the other option has already been accepted on its own.
    for (const bool listenFirst : {true, false}) {
      std::vector<std::string> words = {"--cable", "c"};
      if (listenFirst) words.push_back("--listen");
      words.insert(words.end(), option.begin(), option.end());
      if (!listenFirst) words.push_back("--listen");
      const VirtualCalculatorCommand command = ParseVirtualCalculatorCommand(words);
      EXPECT_EQ(command.action, VirtualCalculatorCommand::Action::kError) << ::testing::PrintToString(words);
      EXPECT_EQ(command.error,
                option[0] + " is about the pictures sent: it cannot go with --listen, which sends none");
    }
  }
  // What the answers are made of goes with it.
  const VirtualCalculatorCommand listening = ParseVirtualCalculatorCommand(
      {"--cable", "c", "--listen", "--image", "p.png", "--layers", "2", "--model", "ti89", "--any-address",
       "--bad-checksum-once"});
  EXPECT_EQ(listening.action, VirtualCalculatorCommand::Action::kRun) << listening.error;
}

// The last argument is the transfer's index: 0 gets the replaced header and the early stop, 1 must
// equal the plain encoding byte for byte.
TEST(PlannedTransfer, FaultsTouchOnlyTheFirstTransfer) {
  VirtualCalculatorOptions options;
  options.layers = 2;
  options.header = std::array<uint8_t, 3>{68, 83, 9};
  options.stopAfter = 1000;
  const std::vector<uint8_t> whole = EncodeTransfer(AllGreys(), 2);

  const std::vector<uint8_t> first = PlannedTransfer(AllGreys(), options, 0);
  // Two layers encode to 3 + 2 * 3840 = 7683 bytes, so a stop after 1000 really cuts. The size is
  // asserted first because the lines below index into the result and compare up to its end.
  ASSERT_EQ(first.size(), 1000u);
  EXPECT_EQ(first[2], 9);
  // The replaced header covers bytes 0 to 2, so the comparison starts at byte 3 and checks the
  // remaining 997 bytes against the plain encoding.
  EXPECT_TRUE(std::equal(first.begin() + 3, first.end(), whole.begin() + 3));
  EXPECT_EQ(PlannedTransfer(AllGreys(), options, 1), whole);

  options.stopAfter = whole.size() + 5;  // longer than the transfer: all of it
  // Just the size is compared here, since the header is still the replaced one and the bytes would
  // differ from the plain encoding.
  EXPECT_EQ(PlannedTransfer(AllGreys(), options, 0).size(), whole.size());
}

}  // namespace

}  // namespace lumigrab
