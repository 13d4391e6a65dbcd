// The two ends of a virtual cable: one of each kind at a time, what a
// killed predecessor held let go, a change waking the other end, and a file
// cut short under a running end.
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

#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/CableFile.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

// Each pair is opened in order on one shared file. An equal pair of PCs or calculators is refused,
// while onlookers may double up or sit beside a PC.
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
  // One file serves all the cases, so each case relies on both ends of the one before having
  // closed when their pointers left scope.
  TempFolder folder;
  const std::string path = folder / "cable";
  for (const Case& c : cases) {
    // The trace packs the pair into one number, the first end in the tens and the second in the
    // units.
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
  // The file as two killed ends would leave it: the PC's data byte off its idle value and the
  // calculator still holding B. Each kind of end is then tried on these same bytes.
  std::vector<uint8_t> left = FreshCable();
  left[kCableDataOffset] = 2;
  left[kCableHeldOffset] = kHoldB;
  std::string error;

  WriteBytes(path, left);
  auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], 0);
  EXPECT_EQ(ReadBytes(path)[kCableDataOffset], 2) << "the PC's byte is not the calculator's to change";
  // Closed before the file is written again, so that no attached end can act on the bytes set up
  // for the next one.
  calculator.reset();

  WriteBytes(path, left);
  auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  EXPECT_EQ(ReadBytes(path)[kCableDataOffset], kCableIdleData);
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], kHoldB);
  pc.reset();

  WriteBytes(path, left);
  // The onlooker is a temporary, closed again within this statement, so comparing the whole file
  // covers both its attaching and its leaving.
  ASSERT_TRUE(VirtualCable::Open(path, CableEnd::kOnlooker, error)) << error;
  EXPECT_EQ(ReadBytes(path), left);
}

TEST(VirtualCableEnds, AKilledCalculatorFreesItsPlaceAndItsLine) {
  TempFolder folder;
  const std::string path = folder / "cable";
  // The child reports through this pipe once it is attached and holds its line. A process is
  // needed rather than a thread, because SIGKILL ends a whole process without running destructors.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    auto cable = VirtualCable::Open(path, CableEnd::kCalculator, error);
    // _exit skips the exit handlers and destructors the child copied from the test, which could
    // otherwise remove the parent's folder.
    if (!cable) _exit(1);
    cable->SetCalculatorHeld(kHoldB);
    const char mark = 'x';
    if (write(ready[1], &mark, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that fails early leaves no writer, so the read
  // below returns 0 and the test fails instead of hanging.
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);

  std::string error;
  EXPECT_FALSE(VirtualCable::Open(path, CableEnd::kCalculator, error));
  EXPECT_EQ(error, "the virtual cable " + path + " is already in use by another calculator");
  const auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  EXPECT_TRUE(pc->OtherEndAttached());
  kill(child, SIGKILL);
  // Returns only when the child has ended, so the checks that follow do not race with its death.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(ReadBytes(path)[kCableHeldOffset], kHoldB);  // what SIGKILL leaves
  EXPECT_FALSE(pc->OtherEndAttached()) << "the killed calculator's claim went with it";

  const auto next = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(next) << error;
  // Attaching cleared the held byte, so the status goes from 0xFFDF, with B held, back to 0xFFFF.
  EXPECT_EQ(next->CalculatorHeld(), 0);
  EXPECT_EQ(next->StatusWord(), 0xFFFF);
  EXPECT_TRUE(pc->OtherEndAttached());
  EXPECT_TRUE(next->OtherEndAttached());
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
    // Taken before the mover starts: a change that lands before the wait already differs from this
    // word, and the loop ends without sleeping.
    const CableWord seen = waiter.Word();
    std::thread mover([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (pcMoves) {
        // The value must differ from the byte already there, or the word would stay the same and
        // the loop below would never end.
        pc->SetPcData(1);
      } else {
        calculator->SetCalculatorHeld(kHoldA);
      }
    });
    while (waiter.Word().raw == seen.raw) waiter.WaitForChange(seen, std::chrono::hours(1));
    mover.join();
  }
  EXPECT_EQ(pc->PcData(), 1);
  EXPECT_EQ(pc->CalculatorHeld(), kHoldA);
}

TEST(VirtualCableEnds, AFileCutShortReadsIdleAndIsReported) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  auto backend = VirtualCableRegisters::Open(path, error);
  ASSERT_TRUE(backend) << error;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  calculator->SetCalculatorHeld(kHoldA);
  // Holding A pulls bit 4 low: 0xFFFF less 0x0010 is 0xFFEF.
  ASSERT_EQ(backend->Read(kLpt1Status), 0xFFEF);
  EXPECT_EQ(backend->LostReason(), "");

  // Both ends still have the file mapped. Touching a mapped page beyond the end of its file raises
  // SIGBUS, which the accesses below must survive.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_EQ(backend->Read(kLpt1Status), 0xFFFF);
  backend->Write(kLpt1Data, 1);  // goes nowhere, and does not fault
  // On a whole file this would read 0xFFDF. The idle status shows that the change reaches no line.
  calculator->SetCalculatorHeld(kHoldB);
  EXPECT_EQ(calculator->StatusWord(), 0xFFFF);
  EXPECT_TRUE(backend->Cable().Lost());
  EXPECT_TRUE(calculator->Lost());
  // Idle lines and a lost cable give the same status, so only this text, empty until the loss,
  // tells a caller the two apart.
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
  // EXPECT_EXIT runs this in a child process, so the fault ends that child and not the test
  // program.
  auto touchShrunkFile = [&] {
    const int fd = open(other.c_str(), O_RDWR);
    auto* bytes = static_cast<volatile uint8_t*>(
        mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    // A failed truncation returns normally, which the death test counts as a failure, so it cannot
    // pass for the expected bus error.
    if (ftruncate(fd, 0) != 0) return;
    // The read of the first byte faults, as its page now lies past the end of the file; volatile
    // keeps the compiler from dropping or moving it.
    std::fprintf(stderr, "%d\n", bytes[0]);
  };
  // Killed by SIGBUS, or by a sanitizer's report of it: either way, not survived.
  EXPECT_EXIT(touchShrunkFile(), [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; },
              "");
}

}  // namespace

}  // namespace lumigrab
