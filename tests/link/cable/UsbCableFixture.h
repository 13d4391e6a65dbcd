// The SilverLink behind the port list as the program has it (the real cable
// library in a ByteCableLink) over the fake libusb, with the device's far
// end in the test: what the tests of the USB cable share.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "chooser/LinkKinds.h"
#include "link/cable/ByteCableLink.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/LibraryCable.h"
#include "tests/support/Fakes.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace usb_cable_test {

using namespace std::chrono_literals;

// The window's pauses take their time, as the cable's draining counts on.
class PausingView : public RecordingView {
 public:
  void Pause(int milliseconds) override {
    RecordingView::Pause(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

class UsbCableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteCableLibraryLog(false);
    link_ = std::make_unique<ByteCableLink>(
        std::make_unique<LibraryCable>(RowOf(LinkKind::kSilverLink).cable, std::string()));
    Connect();
    ASSERT_EQ(Problem(), "");
    opensAtStart_ = device_.Opens();
  }
  void TearDown() override { link_.reset(); }
  // The link's own, as the tests ask them.
  void Connect() { link_->Open(); }
  std::string Problem() const { return link_->Problem(); }
  std::string LostLinkText() const { return link_->LostReason(); }
  void Cycle() { ReceptionCycle(view_, *link_); }

  // Runs cycles until `done` holds, for at most `limit` of the clock: every
  // wait in them is the cable's own, so a fault shows as a failure here, not
  // as a test that hangs.
  template <class Done>
  bool CycleUntil(Done done, std::chrono::seconds limit = 30s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Cycle();
      // A cycle on a lost cable returns at once; the window's timer paces it.
      if (!LostLinkText().empty()) std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  size_t Count(const std::string& status) const {
    return static_cast<size_t>(std::count(view_.events.begin(), view_.events.end(), "status: " + status));
  }
  bool CycleUntilShown(const std::string& status) {
    const size_t before = Count(status);
    return CycleUntil([&] { return Count(status) > before; });
  }

  FakeUsbFarEnd device_{0xe001};  // made first: the cable finds it when it opens
  std::unique_ptr<ByteCableLink> link_;
  PausingView view_;
  int opensAtStart_ = 0;  // the library opens the device more than once to open the cable
};

}  // namespace usb_cable_test

}  // namespace lumigrab
