// The TI-89 Titanium on its own USB port through the real calculator library
// (libticalcs2) and cable library, over the fake libusb this program is
// linked with; the far end is the calculator of tests/support.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TitaniumCalculator.h"
#include "tests/support/TitaniumScreens.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

const std::string kMissing = kNoUsbCalculatorText;

// A Titanium on the fake USB port, its far end answering every transfer.
class DirectLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteCalculatorLibraryLog(false);
    device_.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& packet : calculator_.FromPc(bytes)) {
        // Pulled out after so many packets: the rest never arrives.
        if (unplugAfter_ == 0) device_.UnplugOnRead();
        if (unplugAfter_ >= 0 && unplugAfter_-- == 0) unplugged_ = true;
        if (!unplugged_) device_.SendPacket(packet);
      }
    };
  }
  // The calculator's buffer as the link fetches it: 240 x 128, one bit a pixel.
  static Screen TitaniumScreen() {
    const auto pattern = TitaniumPattern();
    return {240, 128, PixelFormat::kMono1, {pattern.begin(), pattern.end()}};
  }
  void TearDown() override {
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(calculator_.Fault(), "");
  }

  std::string Fetch(DirectLink& backend, CalculatorModel asked = CalculatorModel::kAuto,
                    std::chrono::milliseconds wait = 2s) {
    screen_ = {};
    answered_ = CalculatorModel::kAuto;
    return FetchScreen(backend, asked, wait, screen_, answered_);
  }
  int ScreensSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.ScreensSent();
  }

  FakeUsbFarEnd device_{0xe004};
  std::mutex mutex_;
  TitaniumCalculator calculator_{TitaniumPattern(), FakeUsbFarEnd::kPacketSize};
  Screen screen_;
  CalculatorModel answered_ = CalculatorModel::kAuto;
  int unplugAfter_ = -1;  // the USB packets the calculator sends before it is pulled out; -1: never
  bool unplugged_ = false;
};

// The whole buffer, whatever the calculator does that the library must
// follow: answer at once, ask for a buffer of its own first, or ask the PC
// to wait before it answers.
TEST_F(DirectLinkTest, FetchesTheWholeScreenBufferPixelForPixel) {
  const struct {
    const char* name;
    uint32_t asksForBuffer;
    uint32_t delay;
  } cases[] = {{"at once", 0, 0}, {"asking for a buffer", 200, 0}, {"after a delay", 0, 20000}};
  DirectLink backend(IdentifyingUsbPort());
  backend.Open();
  ASSERT_EQ(backend.Problem(), "");
  const int opens = device_.Opens();
  EXPECT_GT(opens, 0);
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calculator_.AskForBuffer(c.asksForBuffer);
      calculator_.DelayAnswers(c.delay);
    }
    EXPECT_EQ(Fetch(backend), "") << c.name;
    EXPECT_EQ(screen_, TitaniumScreen()) << c.name;
    EXPECT_EQ(answered_, CalculatorModel::kTi89Titanium) << c.name;
  }
  EXPECT_EQ(ScreensSent(), 3);
  EXPECT_EQ(device_.Opens(), opens);  // the port opened once serves every request
}

// The link is like a cable: no lines whose state it could tell (not
// "idle": it has none), no bytes, the screen fetched by itself, and a name
// for the port list once it is known which calculator it is.
TEST_F(DirectLinkTest, OpensWithNoLinesToTellAndNamesTheCalculator) {
  DirectLink backend(IdentifyingUsbPort());
  EXPECT_EQ(backend.Name(), "Calculator (USB)");
  EXPECT_EQ(backend.Open(), "");
  EXPECT_EQ(backend.Name(), "TI-89 Titanium (USB)");
  EXPECT_EQ(backend.Describe(), "the TI-89 Titanium on USB");
  EXPECT_EQ(backend.LinesIdle(), std::nullopt);
  EXPECT_EQ(backend.ReceiveByte(ByteWait::TransferStart()), -1);
  EXPECT_TRUE(backend.WaitWhileIdle(10ms));  // sleeps rather than making the caller spin
  EXPECT_EQ(Fetch(backend), "");
  EXPECT_EQ(screen_, TitaniumScreen());
}

// Only a Titanium has this port: any other model is refused before anything
// is sent, with the way out.
TEST_F(DirectLinkTest, RefusesEveryOtherModel) {
  DirectLink backend(IdentifyingUsbPort());
  for (const CalculatorModel model : {CalculatorModel::kTi92, CalculatorModel::kTi92Plus,
                                      CalculatorModel::kVoyage200, CalculatorModel::kTi89}) {
    EXPECT_EQ(Fetch(backend, model),
              std::string("the ") + CalculatorRowOf(model).name +
                  " has no USB port of its own; only the TI-84 Plus, TI-82 Advanced, TI-89 Titanium, TI-84 Plus "
                  "Silver Edition, TI-84 Plus C Silver Edition, TI-84 Plus CE, TI-83 Premium CE, TI-84 Plus T or "
                  "TI-Nspire have one. Use --model auto with --cable directlink, or a link cable for the " +
                  CalculatorRowOf(model).name);
  }
  EXPECT_EQ(device_.Opens(), 0);
  EXPECT_EQ(Fetch(backend, CalculatorModel::kTi89Titanium), "");
  EXPECT_EQ(screen_, TitaniumScreen());
}

// A calculator that does not answer (switched off, say) ends the request
// with a clear reason within the wait; the next request is answered.
TEST_F(DirectLinkTest, ATimeOutIsReportedAndTheNextRequestSucceeds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calculator_.IgnoreRequests(1);
  }
  DirectLink backend(IdentifyingUsbPort());
  EXPECT_EQ(Fetch(backend, CalculatorModel::kAuto, 300ms),
            "the TI-89 Titanium did not answer (is it on, and not busy with another transfer?)");
  EXPECT_EQ(ScreensSent(), 0);
  EXPECT_EQ(Fetch(backend), "");
  EXPECT_EQ(screen_, TitaniumScreen());
}

// Pulled out between requests or in the middle of the screen's packets, the
// calculator is reported missing; plugged back in, it is opened afresh and
// answers.
TEST_F(DirectLinkTest, ACalculatorPulledOutIsMissingUntilPluggedBackIn) {
  for (const int sentBefore : {-1, 0, 40}) {
    SCOPED_TRACE(sentBefore);
    DirectLink backend(IdentifyingUsbPort());
    ASSERT_EQ(Fetch(backend), "");
    const int opens = device_.Opens();
    if (sentBefore < 0) {
      device_.Unplug();
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      unplugAfter_ = sentBefore;
    }
    EXPECT_EQ(Fetch(backend), kMissing);
    EXPECT_FALSE(device_.Present());
    EXPECT_EQ(Fetch(backend), kMissing);
    {
      // Plugged back in, the calculator starts its side of the link afresh.
      std::lock_guard<std::mutex> lock(mutex_);
      unplugged_ = false;
      calculator_ = TitaniumCalculator(TitaniumPattern(), FakeUsbFarEnd::kPacketSize);
    }
    device_.PlugIn();
    EXPECT_EQ(Fetch(backend), "");
    EXPECT_EQ(screen_, TitaniumScreen());
    EXPECT_GT(device_.Opens(), opens);
  }
}

// The link moves what it is handed: bytes out as one USB transfer, bytes in
// as they come within the wait, and nothing once the caller has cut it off.
TEST(DirectLinkPacketsTest, BytesGoOutAsOneTransferAndComeInAsTheyArrive) {
  FakeUsbFarEnd device(0xe004);
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> written;
  device.onWrite = [&](const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    written.push_back(bytes);
    device.Send({0x54, 0xFD, 0x01});
  };
  DirectLink link;
  link.Open();
  ASSERT_EQ(link.Problem(), "");
  EXPECT_EQ(link.SendBytes({0x01, 0x02, 0x03, 0x04, 0x05}), "");
  std::vector<uint8_t> answer(3);
  EXPECT_EQ(link.ReceiveBytes(answer, ByteWait::Within(2s)), 3u);
  EXPECT_EQ(answer, (std::vector<uint8_t>{0x54, 0xFD, 0x01}));
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(written, (std::vector<std::vector<uint8_t>>{{0x01, 0x02, 0x03, 0x04, 0x05}}));
  }
  EXPECT_EQ(link.ReceiveByte(ByteWait::Within(200ms)), -1);  // nothing more came
  const CutOff stopped{.deadline = std::nullopt, .stopped = [] { return true; }};
  EXPECT_NE(link.SendBytes({0x01}, stopped), "");
  EXPECT_EQ(link.ReceiveByte(ByteWait::Within(2s), stopped), -1);
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(written.size(), 1u);
}

// Another USB device than the calculator is no calculator.
TEST(DirectLinkProblemsTest, AMissingCalculatorIsNamedInTheStatus) {
  FakeUsbFarEnd silverLink(0xe001);
  DirectLink backend(IdentifyingUsbPort());
  backend.Open();
  EXPECT_EQ(backend.Problem(), kMissing);
  EXPECT_EQ(backend.Name(), "Calculator (USB)");
  EXPECT_EQ(silverLink.Opens(), 0);
}

// An ordinary user without the udev rule is told which node and what to do.
TEST(DirectLinkProblemsTest, ANodeThatMayNotBeOpenedIsNamedWithTheRemedy) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  namespace fs = std::filesystem;
  FakeUsbFarEnd device(0xe004);
  // The fixture's folder is the user's own; only the node is root's alone.
  fs::permissions(device.Folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const std::string node = device.Folder() + "/dev/bus/usb/001/002";
  fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write);
  const auto problem = RunAsOrdinaryUser([] {
    DirectLink backend(IdentifyingUsbPort());
    backend.Open();
    return backend.Problem();
  });
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->rfind("no permission to open the calculator's USB node " + node + " (", 0), 0u) << *problem;
  const std::string remedy = "; install the udev rule for the calculator (see the README), then plug it in again";
  EXPECT_TRUE(problem->ends_with(remedy)) << *problem;
  EXPECT_EQ(device.Opens(), 0);
}

}  // namespace

}  // namespace lumigrab
