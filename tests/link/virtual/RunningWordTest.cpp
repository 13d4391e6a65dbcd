// The ends' running words in the cable file: an end spins for the other only
// while the other's word is fresh, so a word left behind by a killed end, a
// word from the future, and the zeros of a file made before the words were
// used must all read as "not running", and a new end clears its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "link/virtual/SpinOrSleep.h"
#include "link/virtual/VirtualCable.h"
#include "tests/support/CableFile.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;

uint32_t WordAt(Clock::time_point when) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch());
  return static_cast<uint32_t>(micros.count());
}

// Writes a running word into the file as another process would.
void PutWord(const std::string& path, size_t offset, uint32_t word) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, &word, sizeof word, static_cast<off_t>(offset)), 4);
  close(fd);
}

uint32_t GetWord(const std::string& path, size_t offset) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + offset, sizeof word);
  return word;
}

TEST(RunningWord, OnlyAFreshWordSaysTheOtherEndIsRunning) {
  TempFolder folder;
  const std::string path = folder / "cable";
  WriteBytes(path, FreshCable());  // as a program from before the running words made it
  std::string error;
  const auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  const auto now = Clock::now();
  EXPECT_FALSE(pc->OtherRunning(now)) << "zeros: a calculator that never says";

  struct Case {
    const char* what;
    Clock::duration age;
    bool running;
  };
  const Case cases[] = {
      {"just written", {}, true},
      {"a microsecond old", std::chrono::microseconds(1), true},
      {"a moment from the other end's clock read", -std::chrono::microseconds(1), true},
      {"a second old: held up, killed or busy elsewhere", std::chrono::seconds(1), false},
      {"an hour old", std::chrono::hours(1), false},
      {"from the future", -std::chrono::seconds(1), false},
  };
  for (const Case& c : cases) {
    PutWord(path, kCableCalculatorRunningOffset, WordAt(now - c.age));
    EXPECT_EQ(pc->OtherRunning(now), c.running) << c.what;
  }
  // Each end reads only the other's word.
  PutWord(path, kCableCalculatorRunningOffset, 0);
  PutWord(path, kCablePcRunningOffset, WordAt(now));
  EXPECT_FALSE(pc->OtherRunning(now));
  std::string calculatorError;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, calculatorError);
  ASSERT_TRUE(calculator) << calculatorError;
  EXPECT_TRUE(calculator->OtherRunning(now));
}

TEST(RunningWord, AWordLeftByAKilledEndKeepsNoOneSpinning) {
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
    cable->SayRunning(Clock::now());
    const char mark = 'x';
    if (write(ready[1], &mark, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char mark = 0;
  ASSERT_EQ(read(ready[0], &mark, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_NE(GetWord(path, kCableCalculatorRunningOffset), 0u) << "what SIGKILL leaves";

  std::string error;
  const auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  // The word stops moving with its end: a little later it reads stale, and
  // a PC waiting for that calculator sleeps instead of spinning.
  const auto later = Clock::now() + 10 * kRunningFresh;
  EXPECT_FALSE(pc->OtherRunning(later));
  SpinOrSleep spin(*pc);
  EXPECT_FALSE(spin.KeepLooking(later, later));

  // The next calculator clears it on attaching.
  const auto next = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(next) << error;
  EXPECT_EQ(GetWord(path, kCableCalculatorRunningOffset), 0u);
}

TEST(RunningWord, AnEndSaysItRunsUntilItSleepsOrLeaves) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;

  const auto now = Clock::now();
  pc->SayRunning(now);
  EXPECT_EQ(GetWord(path, kCablePcRunningOffset), WordAt(now) == 0 ? 1u : WordAt(now));
  EXPECT_TRUE(calculator->OtherRunning(now));
  // A PC that says it runs is not woken through the kernel, yet sees the change.
  calculator->SetCalculatorHeld(kHoldA);
  EXPECT_EQ(pc->CalculatorHeld(), kHoldA);

  // Asleep on the cable (here for a moment only), it reads as not running,
  // so the calculator wakes it for its next change.
  pc->WaitForChange(pc->Word(), std::chrono::milliseconds(1));
  EXPECT_EQ(GetWord(path, kCablePcRunningOffset), 0u);
  pc->SayRunning(now);
  pc.reset();
  EXPECT_EQ(GetWord(path, kCablePcRunningOffset), 0u) << "a PC that leaves says so";
}

// A calculator from before the running words never writes its own: the PC
// sleeps at once when it has to wait, and is woken for every change all the same.
TEST(RunningWord, AnEndThatNeverSaysItRunsIsWokenForEveryChange) {
  TempFolder folder;
  const std::string path = folder / "cable";
  WriteBytes(path, FreshCable());
  std::string error;
  const auto pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ASSERT_TRUE(pc) << error;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  SpinOrSleep spin(*pc);
  const auto now = Clock::now();
  EXPECT_FALSE(spin.KeepLooking(now, now));

  for (uint8_t held : {kHoldA, kHoldB, uint8_t{0}}) {
    const CableWord seen = pc->Word();
    std::thread mover([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      calculator->SetCalculatorHeld(held);
    });
    // A missing wake-up would leave this asleep for an hour.
    while (pc->Word().raw == seen.raw) pc->WaitForChange(seen, std::chrono::hours(1));
    mover.join();
    EXPECT_EQ(pc->CalculatorHeld(), held);
  }
}

}  // namespace

}  // namespace lumigrab
