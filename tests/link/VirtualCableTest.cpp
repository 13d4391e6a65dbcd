// The virtual cable's file: created whole, shared by both ends, line levels
// from both bytes, files that are no cable left alone, one end of each kind,
// waking the other end, and a file cut short under a running end.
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

#include "tests/support/TempFolder.h"
#include "chooser/OpenPortBackend.h"
#include "link/Port.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableBackend.h"
#include "calculator/ModelPortBackend.h"
#include "tests/support/Fakes.h"

namespace {

std::vector<uint8_t> FreshCable() {
  std::vector<uint8_t> bytes(kCableFileSize, 0);
  std::copy(kCableMagic, kCableMagic + 8, bytes.begin());
  bytes[kCableDataOffset] = 3;
  return bytes;
}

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
  pcEnd->SetPcData(1);
  const auto deviceEnd = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(deviceEnd) << error;
  EXPECT_EQ(deviceEnd->PcData(), 1);
  deviceEnd->SetDeviceHeld(kHoldB);
  EXPECT_EQ(pcEnd->DeviceHeld(), kHoldB);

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
  for (size_t i = 0; i < ends.size(); ++i)
    threads.emplace_back([&, i] { ends[i] = VirtualCable::Open(path, CableEnd::kOnlooker, errors[i]); });
  for (auto& thread : threads) thread.join();

  for (size_t i = 0; i < ends.size(); ++i) ASSERT_TRUE(ends[i]) << errors[i];
  ends[3]->SetDeviceHeld(kHoldA);
  for (const auto& end : ends) EXPECT_EQ(end->DeviceHeld(), kHoldA);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"cable"});
}

TEST(VirtualCableFile, RefusesFilesThatAreNoCableAndLeavesThemAlone) {
  auto withMagic = [](const char* magic, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    std::copy(magic, magic + 8, bytes.begin());
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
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
    EXPECT_EQ(ReadBytes(path), c.bytes) << c.what;
  }
  std::string error;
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
    TempFolder folder;
    const std::string link = folder / "cable";
    ASSERT_EQ(symlink((folder / target).c_str(), link.c_str()), 0);
    std::string error;
    EXPECT_FALSE(VirtualCable::Open(link, CableEnd::kPc, error));
    EXPECT_EQ(error, "cannot open the virtual cable " + link +
                         ": No such file or directory (a dangling symbolic link to " +
                         (folder / target) + ")");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"cable"});  // nothing left beside it
  }
}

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
  for (const Case& c : cases) {
    cable->SetPcData(c.pcData);
    cable->SetDeviceHeld(c.held);
    EXPECT_EQ(cable->StatusWord(), c.status) << int(c.pcData) << "/" << int(c.held);
  }
}

TEST(VirtualCableBackend, ServesBothPairsAndReleasesThePcsLinesWhenClosed) {
  TempFolder folder;
  std::string error;
  auto backend = OpenPortBackend({BackendChoice::Kind::kVirtualCable, folder / "cable"}, error);
  ASSERT_TRUE(backend) << error;
  const auto device = VirtualCable::Open(folder / "cable", CableEnd::kOnlooker, error);
  ASSERT_TRUE(device) << error;

  EXPECT_EQ(backend->Claim(kLpt1Data), "");
  EXPECT_EQ(backend->Claim(kLpt2Data), "");
  device->SetDeviceHeld(kHoldB);
  EXPECT_EQ(backend->Read(kLpt1Status), 0xFFDF);
  EXPECT_EQ(backend->Read(kLpt2Status), 0xFFDF);

  backend->Write(kLpt2Data, 0x0101);  // only the low byte reaches the cable
  EXPECT_EQ(device->PcData(), 1);
  EXPECT_EQ(backend->Read(kLpt1Data), 1);
  backend->Write(kLpt1Status, 0);  // the status register cannot be written
  EXPECT_EQ(device->PcData(), 1);

  backend.reset();
  EXPECT_EQ(device->PcData(), 3);
}

TEST(VirtualCableBackend, ANonCableFileIsAClearError) {
  TempFolder folder;
  WriteText(folder / "picture.bmp", "BM not a cable");
  std::string error;
  EXPECT_FALSE(OpenPortBackend({BackendChoice::Kind::kVirtualCable, folder / "picture.bmp"}, error));
  EXPECT_EQ(error, (folder / "picture.bmp") + " is not a virtual cable file");
}

// The PC's end of a cable in a fresh folder, behind the port registers on LPT1.
class PacedCableTest : public ::testing::Test {
 protected:
  void Open(std::chrono::nanoseconds pace) {
    std::string error;
    device_ = VirtualCable::Open(folder_ / "cable", CableEnd::kCalculator, error);
    ASSERT_TRUE(device_) << error;
    auto pcEnd = VirtualCable::Open(folder_ / "cable", CableEnd::kPc, error);
    ASSERT_TRUE(pcEnd) << error;
    pc_ = std::make_unique<VirtualCableBackend>(std::move(pcEnd), VirtualCableBackend::kAccessTime,
                                                pace);
    UsePortBackend(pc_.get());
    SelectPort(0);
  }
  void TearDown() override { UsePortBackend(nullptr); }

  using Clock = std::chrono::steady_clock;
  TempFolder folder_;
  std::unique_ptr<VirtualCable> device_;
  std::unique_ptr<VirtualCableBackend> pc_;
};

TEST_F(PacedCableTest, ATimeOutOnIdleLinesLastsTheCalculatorsPatience) {
  // 20000 polls at a real port's speed would be over in some 20 ms here,
  // less than a busy machine may keep the calculator waiting for a processor.
  // Only a lower bound: a loaded machine makes it longer, never shorter.
  Open(VirtualCableBackend::kUnchangedReadPace);
  const auto start = Clock::now();
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(PacedCableTest, AnUnchangedReadReturnsOnTheOtherEndsChange) {
  // With a pace of a minute, only the change can end the read or the wait
  // before that; the bound checked is half the pace, far beyond any stall.
  Open(std::chrono::minutes(1));
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  EXPECT_EQ(ReadPort(StatusPort), 0xFFFF);  // the run starts: at once
  // The PC's own next steps (the settling reads after a bit) are not paced.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadPort(StatusPort), 0xFFFF);
  std::thread device([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device_->SetDeviceHeld(kHoldB);
  });
  EXPECT_EQ(ReadPort(StatusPort), 0xFFDF);
  device.join();

  // A change since the last status read ends a wait at once.
  device_->SetDeviceHeld(0);
  EXPECT_TRUE(pc_->WaitForLineChange(std::chrono::minutes(1)));
  EXPECT_EQ(ReadPort(StatusPort), 0xFFFF);
  EXPECT_LT(Clock::now(), deadline);
}

TEST_F(PacedCableTest, OnlyALinkThatCanSleepWaitsWhileTheLinesAreIdle) {
  // A register link is polled as before: no access at all.
  ModelPortBackend model;
  RecordingBackend recorder(&model);
  UsePortBackend(&recorder);
  SelectPort(0);
  EXPECT_FALSE(WaitWhileLinesIdle(std::chrono::milliseconds(20)));
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  // On the cable: idle lines are waited on, a held line is left to the caller.
  Open(VirtualCableBackend::kUnchangedReadPace);
  EXPECT_TRUE(WaitWhileLinesIdle(std::chrono::milliseconds(20)));
  device_->SetDeviceHeld(kHoldA);
  EXPECT_FALSE(WaitWhileLinesIdle(std::chrono::minutes(1)));
  device_->SetDeviceHeld(0);
}

TEST(VirtualCableFile, AnEmptyNameIsNoFile) {
  TempFolder folder;
  std::string error;
  EXPECT_FALSE(VirtualCable::Open("", CableEnd::kPc, error));
  EXPECT_EQ(error, "no virtual cable file given");
  EXPECT_TRUE(folder.Names().empty());
}

TEST(VirtualCableEnds, OnlyOneOfEachKindAtATime) {
  struct Case {
    CableEnd first, second;
    const char* refusal;  // nullptr: both attach
  };
  const Case cases[] = {
      {CableEnd::kPc, CableEnd::kPc, "another PC"},
      {CableEnd::kCalculator, CableEnd::kCalculator, "another calculator"},
      {CableEnd::kPc, CableEnd::kCalculator, nullptr},
      {CableEnd::kCalculator, CableEnd::kPc, nullptr},
      {CableEnd::kPc, CableEnd::kOnlooker, nullptr},
      {CableEnd::kOnlooker, CableEnd::kOnlooker, nullptr},
  };
  TempFolder folder;
  const std::string path = folder / "cable";
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first) * 10 + static_cast<int>(c.second));
    std::string error;
    auto first = VirtualCable::Open(path, c.first, error);
    ASSERT_TRUE(first) << error;
    auto second = VirtualCable::Open(path, c.second, error);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(second) << error;
      continue;
    }
    EXPECT_FALSE(second);
    EXPECT_EQ(error, "the virtual cable " + path + " is already in use by " + c.refusal);
    first.reset();  // gone: the place is free again
    EXPECT_TRUE(VirtualCable::Open(path, c.second, error)) << error;
  }
}

TEST(VirtualCableEnds, EachEndLetsGoOfWhatAPredecessorHeld) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::vector<uint8_t> left = FreshCable();
  left[kCableDataOffset] = 2;
  left[kCableHeldOffset] = kHoldB;
  std::string error;

  WriteBytes(path, left);
  auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], 0);
  EXPECT_EQ(ReadBytes(path)[kCableDataOffset], 2) << "the PC's byte is not the calculator's to change";
  calculator.reset();

  WriteBytes(path, left);
  auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  EXPECT_EQ(ReadBytes(path)[kCableDataOffset], kCableIdleData);
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], kHoldB);
  pc.reset();

  WriteBytes(path, left);
  ASSERT_TRUE(VirtualCable::Open(path, CableEnd::kOnlooker, error)) << error;
  EXPECT_EQ(ReadBytes(path), left);
}

TEST(VirtualCableEnds, AKilledCalculatorFreesItsPlaceAndItsLine) {
  TempFolder folder;
  const std::string path = folder / "cable";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto cable = VirtualCable::Open(path, CableEnd::kCalculator, error);
    if (!cable) _exit(1);
    cable->SetDeviceHeld(kHoldB);
    const char mark = 'x';
    if (write(ready[1], &mark, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);

  std::string error;
  EXPECT_FALSE(VirtualCable::Open(path, CableEnd::kCalculator, error));
  EXPECT_EQ(error, "the virtual cable " + path + " is already in use by another calculator");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], kHoldB);  // what SIGKILL leaves

  const auto next = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(next) << error;
  EXPECT_EQ(next->DeviceHeld(), 0);
  EXPECT_EQ(next->StatusWord(), 0xFFFF);
}

// A missing wake-up leaves the waiter asleep for its whole time-out: an hour.
TEST(VirtualCableEnds, AChangeWakesTheOtherEnd) {
  TempFolder folder;
  std::string error;
  const auto pc = VirtualCable::Open(folder / "cable", CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  const auto calculator = VirtualCable::Open(folder / "cable", CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;

  for (const bool pcMoves : {true, false}) {
    VirtualCable& waiter = pcMoves ? *calculator : *pc;
    const CableWord seen = waiter.Word();
    std::thread mover([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (pcMoves) {
        pc->SetPcData(1);
      } else {
        calculator->SetDeviceHeld(kHoldA);
      }
    });
    while (waiter.Word().raw == seen.raw) waiter.WaitForChange(seen, std::chrono::hours(1));
    mover.join();
  }
  EXPECT_EQ(pc->PcData(), 1);
  EXPECT_EQ(pc->DeviceHeld(), kHoldA);
}

TEST(VirtualCableEnds, AFileCutShortReadsIdleAndIsReported) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  auto backend = VirtualCableBackend::Open(path, error);
  ASSERT_TRUE(backend) << error;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  calculator->SetDeviceHeld(kHoldA);
  ASSERT_EQ(backend->Read(kLpt1Status), 0xFFEF);
  EXPECT_EQ(backend->LostReason(), "");

  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(backend->Read(kLpt1Status), 0xFFFF);
  backend->Write(kLpt1Data, 1);  // goes nowhere, and does not fault
  calculator->SetDeviceHeld(kHoldB);
  EXPECT_EQ(calculator->StatusWord(), 0xFFFF);
  EXPECT_TRUE(backend->Cable().Lost());
  EXPECT_TRUE(calculator->Lost());
  EXPECT_EQ(backend->LostReason(), "the virtual cable " + path + " was truncated");

  // Waiting on a lost cable comes back instead of failing or hanging.
  calculator->WaitForChange(calculator->Word(), std::chrono::milliseconds(1));
  backend.reset();
  EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>{}) << "the shrunk file is left as it is";
}

TEST(VirtualCableEndsDeathTest, AnyOtherBusErrorStillEndsTheProcess) {
  TempFolder folder;
  std::string error;
  const auto cable = VirtualCable::Open(folder / "cable", CableEnd::kPc, error);
  ASSERT_TRUE(cable) << error;  // the guard is in place
  const std::string other = folder / "other";
  WriteBytes(other, std::vector<uint8_t>(4096, 1));
  auto touchShrunkFile = [&] {
    const int fd = open(other.c_str(), O_RDWR);
    auto* bytes = static_cast<volatile uint8_t*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (ftruncate(fd, 0) != 0) return;
    std::fprintf(stderr, "%d\n", bytes[0]);
  };
  // Killed by SIGBUS, or by a sanitizer's report of it: either way, not survived.
  EXPECT_EXIT(touchShrunkFile(), [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; },
              "");
}

}  // namespace
