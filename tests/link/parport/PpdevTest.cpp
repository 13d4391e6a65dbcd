// The ppdev port: finding /dev/parportN by base address in a made-up /proc
// tree (and the cards that stand in for the legacy ports), the texts that
// tell the user what to do, and when direct I/O may stand in.
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "link/parport/HardwareRegisters.h"
#include "link/parport/PpdevRegisters.h"
#include "link/parport/PpdevPorts.h"
#include "link/parport/PpdevProblems.h"
#include "protocol/Lines.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

TEST(PpdevBaseAddress, ReadsTheKernelsDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    std::optional<unsigned long> base;
  };
  const Case cases[] = {
      {"888\t1912\n", 888}, {"632\t-1\n", 632}, {"0x378", 0x378}, {"0X278 0", 0x278},
      {"  956", 956},       {"", std::nullopt}, {"abc", std::nullopt}, {"-888", std::nullopt},
      {"0x", std::nullopt}, {"888abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBaseAddress(c.text), c.base) << c.text;
}

// A /proc and a /dev tree of our own, filled by each test.
class FakeKernel : public ::testing::Test {
 protected:
  void AddPort(const std::string& name, const std::string& baseAddr, const std::string& active = "none\n") {
    const fs::path dir = fs::path(folder_ / "proc/sys/dev/parport") / name;
    fs::create_directories(dir / "devices");
    WriteText((dir / "base-addr").string(), baseAddr);
    WriteText((dir / "devices/active").string(), active);
  }
  void AddNode(const std::string& name) { WriteText(folder_ / ("dev/" + name), ""); }
  PpdevPaths Paths() const { return {folder_ / "proc", folder_ / "dev"}; }

  void SetUp() override { fs::create_directories(folder_ / "dev"); }

  TempFolder folder_;
};

TEST_F(FakeKernel, FindsThePortWhoseBaseIsThePairsDataRegister) {
  AddPort("parport0", "956\t1980\n");
  AddPort("parport1", "888\t1912\n");
  AddPort("parport10", "632\t1656\n");
  AddPort("parport2", "0x278\n");
  fs::create_directories(folder_ / "proc/sys/dev/parport/default");  // the kernel keeps one

  std::string problem;
  const auto lpt1 = FindPpdevPort(Paths(), 0x378, problem);
  ASSERT_TRUE(lpt1) << problem;
  EXPECT_EQ(lpt1->name, "parport1");
  EXPECT_EQ(lpt1->node, folder_ / "dev/parport1");
  EXPECT_EQ(ActiveDevice(*lpt1), "none");

  // Two ports claiming one base: the lowest number, not the first in the folder.
  const auto lpt2 = FindPpdevPort(Paths(), 0x278, problem);
  ASSERT_TRUE(lpt2) << problem;
  EXPECT_EQ(lpt2->name, "parport2");
}

// Without a port at a legacy address, the ports elsewhere (cards whose
// address the PCI bus chose) stand in: the first for LPT1, the second for LPT2.
TEST_F(FakeKernel, PortsElsewhereStandInForTheLegacyPairs) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> ports;  // name, base-addr
    std::string lpt1, lpt2;  // the port found, or the problem
  };
  const Case cases[] = {
      {{{"parport0", "53264\t53272\n"}, {"parport1", "0xD020\n"}}, "parport0", "parport1"},
      {{{"parport0", "888\t1912\n"}, {"parport1", "53264\n"}},
       "parport0", "no parallel port at 0x278 (the kernel has parport0 at 0x378, parport1 at 0xD010)"},
      {{{"parport0", "632\n"}, {"parport1", "53264\n"}}, "parport1", "parport0"},
      {{{"parport3", "53264\n"}, {"parport1", "956\n"}}, "parport1", "parport3"},
      {{{"parport0", "632\n"}},
       "no parallel port at 0x378 (the kernel has parport0 at 0x278)", "parport0"},
      {{}, "no parallel port at 0x378: the kernel lists none (is the parport_pc module loaded?)",
       "no parallel port at 0x278: the kernel lists none (is the parport_pc module loaded?)"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_ / "proc");
    for (const auto& [name, base] : c.ports) AddPort(name, base);
    for (const auto& [dataPort, expected] : {std::pair{kLpt1Data, c.lpt1}, std::pair{kLpt2Data, c.lpt2}}) {
      std::string problem;
      const auto port = FindPpdevPort(Paths(), dataPort, problem);
      EXPECT_EQ(port ? port->name : problem, expected) << c.lpt1 << " / " << c.lpt2;
      if (port) {
        EXPECT_EQ(port->node, folder_ / ("dev/" + port->name));
      }
    }
  }
}

TEST_F(FakeKernel, ANamedNodeIsLookedUpUnderItsKernelName) {
  AddPort("parport2", "0xD010\n");
  AddNode("parport2");
  fs::create_symlink(folder_ / "dev/parport2", folder_ / "dev/card");
  const PpdevPort port = PpdevPortAtNode(Paths(), folder_ / "dev/card");
  EXPECT_EQ(port.node, folder_ / "dev/card");
  EXPECT_EQ(port.name, "parport2");
  EXPECT_EQ(port.base, 0xD010u);
  EXPECT_EQ(PpdevPortAtNode(Paths(), folder_ / "dev/parport7").base, 0u);  // not listed
}

// A node the user named stands behind both pairs, and nothing else is tried.
TEST_F(FakeKernel, ANamedNodeIsTheOnlyPortTried) {
  AddPort("parport0", "888\n");
  AddNode("parport0");  // a plain file, so the claim fails
  PpdevRegisters backend(Paths(), folder_ / "dev/parport1");
  for (const uint16_t dataPort : {kLpt1Data, kLpt2Data}) {
    EXPECT_EQ(backend.Claim(dataPort),
              (folder_ / "dev/parport1") + " does not exist (is the ppdev module loaded? modprobe ppdev)");
    EXPECT_FALSE(backend.DirectIoMayStandIn());
  }
}

TEST_F(FakeKernel, ClaimTellsWhatIsWrongWithTheNode) {
  AddPort("parport0", "888\t1912\n");
  AddPort("parport1", "632\t1656\n");
  AddNode("parport1");  // a plain file: it exists but is no ppdev device
  PpdevRegisters backend(Paths());

  EXPECT_EQ(backend.Claim(0x378),
            (folder_ / "dev/parport0") + " does not exist (is the ppdev module loaded? modprobe ppdev)");
  EXPECT_EQ(backend.Claim(0x278), (folder_ / "dev/parport1") + " is not a ppdev parallel port device");
  // Nothing unclaimed is ever touched: reads give the floating bus.
  EXPECT_EQ(backend.Read(0x279), 0xFFFF);
}

TEST(PpdevProblems, PermissionsSayWhatToChange) {
  const NodeAccess outside{"crw-rw----", "root", "lp", false};
  EXPECT_EQ(PermissionProblem("/dev/parport0", outside),
            "no permission to open /dev/parport0 (crw-rw---- root lp); add your user to group lp "
            "and log in again");
  const NodeAccess member{"c---------", "root", "lp", true};
  EXPECT_EQ(PermissionProblem("/dev/parport0", member),
            "no permission to open /dev/parport0 (c--------- root lp) although you are in group "
            "lp; check the node's permissions");
}

TEST(PpdevProblems, ReadsTheNodesPermissions) {
  TempFolder folder;
  const std::string node = folder / "parport0";
  WriteText(node, "");
  fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write);
  const NodeAccess access = ReadNodeAccess(node);
  EXPECT_EQ(access.mode, "-rw-rw----");
  EXPECT_FALSE(access.owner.empty());
  EXPECT_TRUE(access.inGroup);  // the file's group is this process's own
  EXPECT_NE(OpenProblem(node, EACCES).find("(-rw-rw---- " + access.owner + " " + access.group + ")"),
            std::string::npos);
}

TEST(PpdevProblems, OtherFailuresNameTheirCause) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {OpenProblem("/dev/parport0", ENXIO), "no parallel port behind /dev/parport0 (No such device or address)"},
      {OpenProblem("/dev/parport0", EIO), "cannot open /dev/parport0: Input/output error"},
      {ClaimProblem("/dev/parport0", ENOTTY), "/dev/parport0 is not a ppdev parallel port device"},
      {ClaimProblem("/dev/parport0", ENXIO), "cannot claim the port through /dev/parport0: No such device or address"},
      {BusyProblem("/dev/parport0", "lp"), "the printer driver lp holds the port; unload it with rmmod lp"},
      {BusyProblem("/dev/parport0", "ppdev0"), "another program has claimed /dev/parport0; close it to free the port"},
      {BusyProblem("/dev/parport0", "pps_parport"),
       "the port is in use by the kernel driver pps_parport; unload its module to free the port"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Says what it was asked and answers with what it was given.
class StubRegisters : public Registers {
 public:
  StubRegisters(std::string problem, uint16_t status) : problem_(std::move(problem)), status_(status) {}
  std::string Claim(uint16_t dataPort) override {
    claims.push_back(dataPort);
    return problem_;
  }
  uint16_t Read(uint16_t) override { return status_; }
  void Write(uint16_t, uint16_t value) override { written.push_back(value); }
  std::vector<uint16_t> claims;
  std::vector<uint16_t> written;

 private:
  std::string problem_;
  uint16_t status_;
};

// Direct I/O stands in only where it reaches the same port, and never behind
// the back of a driver that holds it.
TEST_F(FakeKernel, DirectIoStandsInOnlyForAFreeLegacyPort) {
  const std::string lpt1Node = folder_ / "dev/parport0";
  const std::string missing = lpt1Node + " does not exist (is the ppdev module loaded? modprobe ppdev)";
  struct Case {
    std::string base, active;  // the kernel's parport0; no base: no port listed
    std::string fallbackProblem;
    bool fallbackTried;
    std::string claim;
  };
  const Case cases[] = {
      {"", "", "", true, ""},
      {"", "", "direct access refused",  true,
       "no parallel port at 0x378: the kernel lists none (is the parport_pc module loaded?); direct access refused"},
      {"888", "none", "", true, ""},
      {"888", "lp", "", false, missing + "; the printer driver lp holds the port; unload it with rmmod lp"},
      {"888", "pps_parport", "", false,
       missing + "; the port is in use by the kernel driver pps_parport; unload its module to free the port"},
      {"53264", "none", "", false, missing},  // LPT1 is a card elsewhere
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_ / "proc");
    if (!c.base.empty()) AddPort("parport0", c.base + "\n", c.active + "\n");
    auto fallback = std::make_unique<StubRegisters>(c.fallbackProblem, 0x0010);
    StubRegisters* fallbackSeen = fallback.get();
    HardwareRegisters backend(std::make_unique<PpdevRegisters>(Paths()), std::move(fallback));
    EXPECT_EQ(backend.Claim(kLpt1Data), c.claim) << c.base << " " << c.active;
    EXPECT_EQ(!fallbackSeen->claims.empty(), c.fallbackTried) << c.base << " " << c.active;
    // Only a pair that was claimed is ever driven.
    EXPECT_EQ(backend.Read(kLpt1Status), c.claim.empty() ? 0x0010 : 0xFFFF);
    backend.Write(kLpt1Data, 2);
    EXPECT_EQ(fallbackSeen->written.size(), c.claim.empty() ? 1u : 0u);
    EXPECT_EQ(backend.Describe(), "");  // the stub says nothing of itself
  }
}

// On a machine with a parallel port, the real ioctl path: the status word is
// the register's byte, zero-extended. Elsewhere there is nothing to try.
TEST(PpdevOnThisMachine, ReadsTheStatusOfARealPort) {
  for (const uint16_t dataPort : {kLpt1Data, kLpt2Data}) {
    std::string problem;
    const auto port = FindPpdevPort({}, dataPort, problem);
    if (!port || !fs::exists(port->node)) continue;
    PpdevRegisters backend;
    problem = backend.Claim(dataPort);
    if (!problem.empty()) GTEST_SKIP() << "port there but not usable here: " << problem;
    EXPECT_EQ(backend.Read(dataPort + 1) & 0xFF00, 0);
    return;
  }
  GTEST_SKIP() << "no ppdev parallel port at 0x378 or 0x278 on this machine";
}

}  // namespace

}  // namespace lumigrab
