// The virtual cable's file: created whole, shared by both ends, line levels
// from both bytes, files that are no cable left alone; the PC's end behind
// the port registers.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

#include "chooser/OpenLink.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/CableFile.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

// Opening a name that does not exist yet creates the file. Comparing every byte with FreshCable()
// pins the whole starting layout, and the idle status 0xFFFF means neither end pulls a line low.
TEST(VirtualCableFile, IsCreatedWholeAndReadsIdle) {
  TempFolder folder;
  std::string error;
  const auto cable = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(cable) << error;
  EXPECT_EQ(ReadBytes(folder / "cable"), FreshCable());
  EXPECT_EQ(cable->StatusWord(), 0xFFFF);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cable"});  // no temporary file left
}

TEST(VirtualCableFile, BothEndsShareAnExistingFileWithoutResettingIt) {
  TempFolder folder;
  std::string error;
  const auto pcEnd = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(pcEnd) << error;
  // Written before the second Open, so an Open that reset an existing file would lose this 1 and
  // the check below would fail.
  pcEnd->SetPcData(1);
  const auto deviceEnd = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(deviceEnd) << error;
  EXPECT_EQ(deviceEnd->PcData(), 1);
  // The other direction: a byte set through the second object must show through the first, which
  // was opened earlier and is not reopened.
  deviceEnd->SetCalculatorHeld(kHoldB);
  EXPECT_EQ(pcEnd->CalculatorHeld(), kHoldB);

  // Reading the file itself, not through either object, ties each setter to its fixed offset: the
  // PC's data byte and the calculator's held byte are separate.
  const std::vector<uint8_t> bytes = ReadBytes(folder / "cable");
  EXPECT_EQ(bytes[kCableDataOffset], 1);
  EXPECT_EQ(bytes[kCableHeldOffset], kHoldB);
}

TEST(VirtualCableFile, EndsCreatingItAtOnceAllGetTheSameFile) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::array<std::unique_ptr<VirtualCable>, 8> ends;
  std::array<std::string, 8> errors;
  std::vector<std::thread> threads;
  // Each thread writes only its own slot of ends and errors, so no lock is needed. The index is
  // captured by value because the loop goes on changing it, and the slots are read only after
  // every join.
  for (size_t i = 0; i < ends.size(); ++i)
    threads.emplace_back([&, i] { ends[i] = VirtualCable::Open(path, CableEnd::kOnlooker, errors[i]); });
  for (auto& thread : threads) thread.join();

  for (size_t i = 0; i < ends.size(); ++i) ASSERT_TRUE(ends[i]) << errors[i];
  // One write seen through all eight objects shows they share a single file; an end left with a
  // file of its own would still read its old value.
  ends[3]->SetCalculatorHeld(kHoldA);
  for (const auto& end : ends) EXPECT_EQ(end->CalculatorHeld(), kHoldA);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cable"});
}

TEST(VirtualCableFile, RefusesFilesThatAreNoCableAndLeavesThemAlone) {
  // Copies exactly eight magic bytes, without the terminating zero, over a zeroed buffer; size
  // must therefore be at least 8.
  auto withMagic = [](const char* magic, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy(magic, magic + 8, bytes.begin());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each case breaks the format in its own way: 63 and 65 bytes with the right magic sit either
  // side of the 64-byte size, and VLPT0002 has the right size but another last digit.
  const Case cases[] = {
      {"empty", {}},
      {"one byte short", withMagic("VLPT0001", 63)},
      {"one byte long", withMagic("VLPT0001", 65)},
      {"another version", withMagic("VLPT0002", 64)},
      {"no magic at all", std::vector<uint8_t>(64, 0xFF)},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder / "notes.txt";
    WriteBytes(path, c.bytes);
    std::string error;
    EXPECT_FALSE(VirtualCable::Open(path, CableEnd::kOnlooker, error)) << c.what;
    EXPECT_EQ(error, path + " is not a virtual cable file") << c.what;
    // A refused file must keep its bytes, the empty one included: it is not filled in as a new
    // cable.
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
  }
  std::string error;
  // A folder is refused with the same words as a wrong file, while a missing parent folder, tried
  // next, is reported as a failure to create.
  EXPECT_FALSE(VirtualCable::Open(folder.Path().string(), CableEnd::kOnlooker, error));
  EXPECT_EQ(error, folder.Path().string() + " is not a virtual cable file");
  EXPECT_FALSE(VirtualCable::Open(folder / "missing/cable", CableEnd::kOnlooker, error));
  EXPECT_NE(error.find("cannot create the virtual cable"), std::string::npos) << error;
}

TEST(VirtualCableFile, ADanglingLinkIsNamedAsOne) {
  // No cable is created through a link, whether its target's folder exists
  // or not; the error says why the name is missing though it is there.
  for (const char* target : {"elsewhere", "gone/cable"}) {
    SCOPED_TRACE(target);
    // A new folder each round, since symlink fails when the name "cable" is already taken.
    TempFolder folder;
    const std::string link = folder / "cable";
    ASSERT_EQ(symlink((folder / target).c_str(), link.c_str()), 0);
    std::string error;
    EXPECT_FALSE(VirtualCable::Open(link, CableEnd::kPc, error));
    EXPECT_EQ(error, "cannot open the virtual cable " + link +
                         ": No such file or directory (a dangling symbolic link to " +
                         (folder / target) + ")");
    // The first target, "elsewhere", would lie in this same folder, so a file created through the
    // link would show up here as a second name.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cable"});  // nothing left beside it
  }
}

// A line reads high only if both ends release it. Clearing data bit 1 lowers status bit 4 (line
// A), and clearing data bit 0 lowers status bit 5 (line B). With data 2 and kHoldA, the PC pulls B
// and the calculator A, so both bits drop and 0xFFFF becomes 0xFFCF.
TEST(VirtualCableFile, LinesAreLowWhenEitherEndHoldsThem) {
  struct Case {
    uint8_t pcData, held;
    uint16_t status;
  };
  const Case cases[] = {
      {3, 0, 0xFFFF},
      {1, 0, 0xFFEF},  // the PC's answer to a 1: line A low
      {2, 0, 0xFFDF},  // its answer to a 0: line B low
      {0, 0, 0xFFCF},
      {3, kHoldA, 0xFFEF},
      {3, kHoldB, 0xFFDF},
      {3, kHoldA | kHoldB, 0xFFCF},
      {2, kHoldA, 0xFFCF},
      {0xFF, 0, 0xFFFF},  // only the two low bits of the data byte count
  };
  TempFolder folder;
  std::string error;
  const auto cable = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(cable) << error;
  // Both bytes are set in each round, so nothing carries over from the case before on the shared
  // cable.
  for (const Case& c : cases) {
    cable->SetPcData(c.pcData);
    cable->SetCalculatorHeld(c.held);
    EXPECT_EQ(cable->StatusWord(), c.status) << int(c.pcData) << "/" << int(c.held);
  }
}

TEST(VirtualCableRegisters, ServesBothPairsAndReleasesThePcsLinesWhenClosed) {
  TempFolder folder;
  std::string error;
  auto backend = VirtualCableRegisters::Open(folder / "cable", error);
  ASSERT_TRUE(backend) << error;
  const auto device = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(device) << error;

  // An empty string from Claim means success; otherwise it would hold the error text.
  EXPECT_EQ(backend->Claim(kLpt1Data), "");
  EXPECT_EQ(backend->Claim(kLpt2Data), "");
  device->SetCalculatorHeld(kHoldB);
  // Both status registers show the one cable: B held gives 0xFFDF on either port.
  EXPECT_EQ(backend->Read(kLpt1Status), 0xFFDF);
  EXPECT_EQ(backend->Read(kLpt2Status), 0xFFDF);

  backend->Write(kLpt2Data, 0x0101);  // only the low byte reaches the cable
  EXPECT_EQ(device->PcData(), 1);
  // Written through the second port and read back through the first, so the two pairs share one
  // data byte.
  EXPECT_EQ(backend->Read(kLpt1Data), 1);
  backend->Write(kLpt1Status, 0);  // the status register cannot be written
  EXPECT_EQ(device->PcData(), 1);

  // Destroying the backend must set both data bits again, taking the byte from 1 to 3; otherwise
  // line A would stay low for the device, whose own object is still open.
  backend.reset();
  EXPECT_EQ(device->PcData(), 3);
}

// Goes through OpenLink, the way a chosen backend is opened, to check that the cable's own error
// text arrives there unchanged.
TEST(VirtualCableRegisters, ANonCableFileIsAClearError) {
  TempFolder folder;
  WriteText(folder / "picture.bmp", "BM not a cable");
  std::string error;
  EXPECT_FALSE(OpenLink({BackendChoice::Kind::kVirtualCable, folder / "picture.bmp"}, error));
  EXPECT_EQ(error, (folder / "picture.bmp") + " is not a virtual cable file");
}

TEST(VirtualCableFile, AnEmptyNameIsNoFile) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(VirtualCable::Open("", CableEnd::kPc, error));
  EXPECT_EQ(error, "no virtual cable file given");
  EXPECT_TRUE(folder.Names().empty());
}
}  // namespace

}  // namespace lumigrab
