// The table of link kinds: each row is chosen by its own option and name and
// by no other, keeps its device rule, and opens its own kind of link.
#include <string>

#include <gtest/gtest.h>

#include "chooser/LinkOption.h"
#include "link/HandshakeLink.h"
#include "link/cable/ByteCableLink.h"
#include "link/direct/DirectLink.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

// A value each row's option takes: the cable's name with a device where it
// needs one, the virtual cable's file, nothing for the demo.
std::string ValueFor(const LinkRow& row, const std::string& device) {
  if (std::string(row.option) != "--cable") return row.device == LinkDevice::kRequired ? device : "";
  return std::string(row.name) + (row.device == LinkDevice::kRequired ? ":" + device : "");
}

TEST(LinkKinds, EachRowIsChosenByItsOwnOptionAndName) {
  for (const LinkRow& row : LinkRows()) {
    EXPECT_EQ(&RowOf(row.kind), &row) << row.name;  // one row a kind
    if (!row.option) {
      // The one row without an option is what no option chooses.
      EXPECT_EQ(BackendChoice{}.kind, row.kind) << row.name;
      continue;
    }
    BackendChoice request;
    EXPECT_EQ(ChooseLink(row.option, ValueFor(row, "/dev/x:1"), request), "") << row.name;
    EXPECT_EQ(request.kind, row.kind) << row.name;
    if (row.device == LinkDevice::kRequired) {
      EXPECT_EQ(row.kind == LinkKind::kVirtualCable ? request.cablePath : request.device, "/dev/x:1")
          << row.name;
    }
  }
  EXPECT_EQ(CableForms(),
            "parport:/dev/parportN, silverlink, graylink:DEVICE, blacklink:DEVICE or directlink");
}

// A refused value leaves the request as it was, whatever it held before.
TEST(LinkKinds, DeviceRulesAndUnknownNamesAreRefused) {
  const std::string unknown = "' for --cable; use " + CableForms();
  const struct {
    const char* option;
    std::string value;
    std::string problem;
  } cases[] = {
      {"--cable", "graylink", "--cable graylink needs a device, as in graylink:/dev/ttyS0"},
      {"--cable", "blacklink:", "--cable blacklink needs a device, as in blacklink:/dev/ttyS0"},
      {"--cable", "parport:", "--cable parport needs a device, as in parport:/dev/parport0"},
      {"--cable", "silverlink:/dev/ttyS0", "--cable silverlink takes no device (the cable is found on USB)"},
      {"--cable", "directlink:", "--cable directlink takes no device (the calculator is found on USB)"},
      {"--virtual-cable", "", "--virtual-cable needs a file name"},
      // Rows chosen by options of their own are no values of --cable.
      {"--cable", "demo", "unknown cable 'demo" + unknown},
      {"--cable", "virtual-cable:/tmp/cable", "unknown cable 'virtual-cable:/tmp/cable" + unknown},
      {"--cable", "lpt", "unknown cable 'lpt" + unknown},
      {"--cable", "SilverLink", "unknown cable 'SilverLink" + unknown},
  };
  for (const auto& c : cases) {
    BackendChoice request;
    request.kind = LinkKind::kGrayLink;
    request.device = "/dev/ttyS1";
    EXPECT_EQ(ChooseLink(c.option, c.value, request), c.problem) << c.option << " " << c.value;
    EXPECT_EQ(request.kind, LinkKind::kGrayLink) << c.value;
    EXPECT_EQ(request.device, "/dev/ttyS1") << c.value;
    EXPECT_EQ(request.cablePath, "") << c.value;
  }
}

// Each cable row opens its own cable, known by the name the user knows it
// by; the register links hand over no bytes, and only the calculator on its
// own USB port fetches the screen itself. Nothing is claimed here, so no
// hardware is touched.
TEST(LinkKinds, EachRowOpensItsOwnKindOfLink) {
  TempFolder folder;
  const struct {
    LinkKind kind;
    bool bytes;
    bool screens;
    std::string name;
    std::string where;
  } cases[] = {
      {LinkKind::kHardware, false, false, "", ""},
      {LinkKind::kParport, false, false, "", ""},
      {LinkKind::kSilverLink, true, false, "SilverLink", "the SilverLink cable on USB"},
      {LinkKind::kGrayLink, true, false, "GrayLink", "the GrayLink cable on /dev/ttyS9"},
      {LinkKind::kBlackLink, true, false, "BlackLink", "the BlackLink cable on /dev/ttyS9"},
      {LinkKind::kDirectLink, false, true, "Calculator (USB)", "the calculator on USB"},  // none found yet
      {LinkKind::kVirtualCable, false, false, "", ""},
      {LinkKind::kDemo, false, false, "", ""},
  };
  for (const auto& c : cases) {
    const LinkRow& row = RowOf(c.kind);
    BackendChoice request;
    request.kind = c.kind;
    request.device = "/dev/ttyS9";
    request.cablePath = folder / "cable";
    std::string error = "left over";
    const auto link = OpenLink(request, error);
    ASSERT_TRUE(link) << row.name << ": " << error;
    EXPECT_EQ(error, "") << row.name;
    EXPECT_EQ(dynamic_cast<ByteCableLink*>(link.get()) != nullptr, c.bytes) << row.name;
    EXPECT_EQ(dynamic_cast<DirectLink*>(link.get()) != nullptr, c.screens) << row.name;
    EXPECT_EQ(dynamic_cast<HandshakeLink*>(link.get()) != nullptr, !c.bytes && !c.screens) << row.name;
    if (!c.name.empty()) {
      EXPECT_EQ(link->Name(), c.name);
      EXPECT_EQ(link->Describe(), c.where);
    }
  }
}

}  // namespace

}  // namespace lumigrab
