// The port list's entries a link stands behind: LPT1 and LPT2 on a register
// pair each for a parallel port and what stands in for one, one entry named
// after what it is for every other link, and every text that names the
// entry naming it so.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chooser/LinkOption.h"
#include "chooser/PortEntries.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

TEST(PortEntries, EachKindOffersEntriesNamedAfterWhatItIs) {
  TempFolder folder;
  const struct {
    std::vector<std::string> option;  // as the command line gives it
    std::vector<std::string> names;
  } cases[] = {
      {{}, {"LPT1", "LPT2"}},
      {{"--virtual-cable", folder / "cable"}, {"LPT1", "LPT2"}},
      {{"--demo", ""}, {"LPT1", "LPT2"}},
      {{"--cable", "parport:/dev/parport7"}, {"Parallel port /dev/parport7"}},
      {{"--cable", "silverlink"}, {"SilverLink"}},
      {{"--cable", "graylink:/dev/ttyS9"}, {"Grey cable on /dev/ttyS9"}},
      {{"--cable", "blacklink:/dev/ttyUSB3"}, {"Black cable on /dev/ttyUSB3"}},
      {{"--cable", "directlink"}, {"Calculator (USB)"}},  // none found yet
  };
  for (const auto& c : cases) {
    BackendChoice choice;
    if (!c.option.empty()) {
      ASSERT_EQ(ChooseLink(c.option[0], c.option[1], choice), "");
    }
    SCOPED_TRACE(RowOf(choice.kind).name);
    std::string error = "left over";
    const auto entries = OpenPortEntries(choice, error);
    ASSERT_TRUE(entries) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(entries->Names(), c.names);
    EXPECT_EQ(entries->ArePortPair(), c.names.size() == 2);
    EXPECT_EQ(entries->Chosen(), -1);
    EXPECT_EQ(entries->NoAccessText(), "") << "nothing is said before an entry is chosen";
  }
}

// A refusal is told by the entry's name, never by a parallel port's.
TEST(PortEntries, AnEntryThatCannotBeOpenedIsNamedByItsOwnName) {
  TempFolder folder;
  BackendChoice choice;
  const std::string device = folder / "no-such-serial-port";
  ASSERT_EQ(ChooseLink("--cable", "graylink:" + device, choice), "");
  std::string error;
  const auto entries = OpenPortEntries(choice, error);
  ASSERT_TRUE(entries) << error;
  entries->Choose(0);
  EXPECT_EQ(entries->Chosen(), 0);
  EXPECT_FALSE(entries->Usable());
  const std::string text = entries->NoAccessText();
  const std::string prefix = "No access to Grey cable on " + device + ": ";
  EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
  EXPECT_GT(text.size(), prefix.size());
  EXPECT_EQ(text.find("LPT"), std::string::npos) << text;
  EXPECT_EQ(entries->Description(), "");

  for (const int outside : {-1, 1, 2}) {
    entries->Choose(outside);
    EXPECT_EQ(entries->Chosen(), 0) << outside;
  }
}

// LPT1 and LPT2 claim their own register pairs, and say which pair refused.
TEST(PortEntries, TheParallelPortsClaimTheirOwnPairs) {
  RecordingRegisters registers;
  registers.claimProblem = "no parallel port at 0x278";
  PortEntries entries(std::make_unique<HandshakeLink>(registers));
  entries.Choose(1);
  EXPECT_EQ(registers.claims, std::vector<uint16_t>{0x278});
  EXPECT_EQ(entries.ChosenName(), "LPT2");
  EXPECT_EQ(entries.NoAccessText(), "No access to LPT2: no parallel port at 0x278");

  registers.claimProblem.clear();
  entries.Choose(0);
  EXPECT_EQ(registers.claims, (std::vector<uint16_t>{0x278, 0x378}));
  EXPECT_TRUE(entries.Usable());
  EXPECT_EQ(entries.NoAccessText(), "");
  entries.Choose(5);
  EXPECT_EQ(entries.Chosen(), 0);
  EXPECT_EQ(registers.claims.size(), 2u) << "an index outside the list claims nothing";
}

// What stands behind the chosen entry: "LPT1 is ..." for a parallel port,
// "Using ..." for an entry whose name says what it is already.
TEST(PortEntries, TheDescriptionFitsTheEntry) {
  class DescribedLink : public SilentLink {
   public:
    std::string Describe() const override { return "the SilverLink cable on USB"; }
  };
  RecordingRegisters registers;
  PortEntries pairs(std::make_unique<HandshakeLink>(registers));
  EXPECT_EQ(pairs.Description(), "");
  pairs.Choose(0);
  EXPECT_EQ(pairs.Description(), "") << "recording registers say nothing of themselves";
  PortEntries one("SilverLink", std::make_unique<DescribedLink>());
  EXPECT_EQ(one.Description(), "");
  one.Choose(0);
  EXPECT_EQ(one.Names(), std::vector<std::string>{"SilverLink"});
  EXPECT_EQ(one.Description(), "Using the SilverLink cable on USB");
  PortEntries named(std::string(), std::make_unique<DescribedLink>());
  EXPECT_EQ(named.Names(), std::vector<std::string>{"Silent link"}) << "the link's own name";
}

}  // namespace

}  // namespace lumigrab
