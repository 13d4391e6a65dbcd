// The ppdev port: finding /dev/parportN by base address in a made-up /proc
// tree, the texts that tell the user what to do, and the fallback to direct I/O.
#include <cerrno>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "link/HardwarePortBackend.h"
#include "link/Port.h"
#include "link/PpdevBackend.h"
#include "link/PpdevPorts.h"
#include "link/PpdevProblems.h"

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

TEST_F(FakeKernel, SaysWhichPortsThereAreWhenNoneIsAtTheAddress) {
  std::string problem;
  EXPECT_FALSE(FindPpdevPort(Paths(), 0x378, problem));
  EXPECT_EQ(problem, "no parallel port at 0x378: the kernel lists none (is the parport_pc module loaded?)");

  AddPort("parport0", "956\t1980\n");
  AddPort("parport1", "0x278\n");
  EXPECT_FALSE(FindPpdevPort(Paths(), 0x378, problem));
  EXPECT_EQ(problem, "no parallel port at 0x378 (the kernel has parport0 at 0x3BC, parport1 at 0x278)");
}

TEST_F(FakeKernel, ClaimTellsWhatIsWrongWithTheNode) {
  AddPort("parport0", "888\t1912\n");
  AddPort("parport1", "632\t1656\n");
  AddNode("parport1");  // a plain file: it exists but is no ppdev device
  PpdevBackend backend(Paths());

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
      {BusyProblem("/dev/parport0", "ppdev0"), "another program has claimed /dev/parport0"},
      {BusyProblem("/dev/parport0", "pps_parport"), "the port is in use by the kernel driver pps_parport"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

// Says what it was asked and answers with what it was given.
class StubBackend : public PortBackend {
 public:
  StubBackend(std::string problem, uint16_t status) : problem_(std::move(problem)), status_(status) {}
  std::string Claim(uint16_t) override { return problem_; }
  uint16_t Read(uint16_t) override { return status_; }
  void Write(uint16_t, uint16_t value) override { written.push_back(value); }
  std::vector<uint16_t> written;

 private:
  std::string problem_;
  uint16_t status_;
};

TEST(HardwarePortBackend, FallsBackAndGivesBothReasonsWhenNeitherWorks) {
  struct Case {
    std::string preferredProblem, fallbackProblem;
    std::string claim;
    uint16_t read;
  };
  const Case cases[] = {
      {"", "", "", 0x0030},
      {"no parallel port at 0x378", "", "", 0x0010},
      {"no parallel port at 0x378", "direct access refused", "no parallel port at 0x378; direct access refused", 0xFFFF},
  };
  for (const Case& c : cases) {
    auto preferred = std::make_unique<StubBackend>(c.preferredProblem, 0x0030);
    auto fallback = std::make_unique<StubBackend>(c.fallbackProblem, 0x0010);
    StubBackend* preferredSeen = preferred.get();
    StubBackend* fallbackSeen = fallback.get();
    HardwarePortBackend backend(std::move(preferred), std::move(fallback));
    EXPECT_EQ(backend.Claim(0x378), c.claim);
    EXPECT_EQ(backend.Read(0x379), c.read);
    backend.Write(0x378, 2);
    EXPECT_EQ(preferredSeen->written.size() + fallbackSeen->written.size(), c.claim.empty() ? 1u : 0u);
  }
}

// On a machine with a parallel port, the real ioctl path: the status word is
// the register's byte, zero-extended. Elsewhere there is nothing to try.
TEST(PpdevOnThisMachine, ReadsTheStatusOfARealPort) {
  for (const uint16_t dataPort : {kLpt1Data, kLpt2Data}) {
    std::string problem;
    const auto port = FindPpdevPort({}, dataPort, problem);
    if (!port || !fs::exists(port->node)) continue;
    PpdevBackend backend;
    problem = backend.Claim(dataPort);
    if (!problem.empty()) GTEST_SKIP() << "port there but not usable here: " << problem;
    EXPECT_EQ(backend.Read(dataPort + 1) & 0xFF00, 0);
    return;
  }
  GTEST_SKIP() << "no ppdev parallel port at 0x378 or 0x278 on this machine";
}

}  // namespace
