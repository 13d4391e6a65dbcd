// Finding the SilverLink and the calculators on USB as they are plugged in
// and pulled out: the names the port list shows, from what can be read
// without opening a device, and the hotplug watch through libusb's events
// over the fake libusb this program is linked with.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "link/direct/UsbDeviceNames.h"
#include "link/direct/UsbHotplug.h"
#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

namespace {

struct NameCase {
  uint16_t product;
  uint16_t release;
  const char* productString;
  const char* name;
};

// The release names the model where the table knows it; else the product
// string, but only one naming a model of that id; else the only model of the
// id; else its family, so that nobody is shown a model it may not be.
TEST(UsbDeviceNamesTest, NamesTheCalculatorFromWhatItSaysOfItself) {
  const NameCase cases[] = {
      {0xe003, 0x0110, "", "TI-84 Plus"},
      {0xe003, 0x0190, "", "TI-82 Advanced"},
      {0xe003, 0x0999, "", "TI-84 Plus family"},
      {0xe003, 0x0999, "TI-82 Advanced", "TI-82 Advanced"},
      {0xe003, 0x0999, "TI-84 Plus CE", "TI-84 Plus family"},  // not a model of e003
      {0xe004, 0x0103, "", "TI-89 Titanium"},
      {0xe008, 0x0110, "", "TI-84 Plus Silver Edition"},
      {0xe008, 0x0220, "anything", "TI-84 Plus CE"},
      {0xe008, 0x0260, "", "TI-83 Premium CE"},
      {0xe008, 0x0300, "TI-84 Plus T", "TI-84 Plus T"},
      {0xe008, 0x0300, "", "TI-84 Plus family"},
      {0xe012, 0x0100, "", "TI-Nspire"},
      {0xe012, 0x0100, "TI-Nspire CX", "TI-Nspire CX"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.productString);
    EXPECT_EQ(UsbCalculatorName(c.product, c.release, c.productString), c.name);
  }
}

TEST(UsbDeviceNamesTest, TellsTheCableFromTheCalculatorsAndEverythingElse) {
  UsbLinkType type = UsbLinkType::kCalculator;
  EXPECT_TRUE(UsbLinkTypeOf(0x0451, 0xe001, type));
  EXPECT_EQ(type, UsbLinkType::kCable);
  for (const uint16_t product : {0xe003, 0xe004, 0xe008, 0xe012}) {
    EXPECT_TRUE(UsbLinkTypeOf(0x0451, product, type)) << product;
    EXPECT_EQ(type, UsbLinkType::kCalculator);
  }
  EXPECT_FALSE(UsbLinkTypeOf(0x0451, 0xe022, type));  // the CX II, which the library cannot reach
  EXPECT_FALSE(UsbLinkTypeOf(0x0452, 0xe001, type));
}

// What the watch reports, gathered from its thread.
class Reports {
 public:
  UsbHotplugWatcher::Listener Listener() {
    return [this](const FoundUsbDevice& device, bool arrived) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back({device, arrived});
      changed_.notify_all();
    };
  }
  struct Event {
    FoundUsbDevice device;
    bool arrived;
  };
  // Waits for the count-th report (the bound only keeps a failure from hanging).
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return events_.size() >= count; });
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// A calculator there before the watch starts is among those present, named
// by the product string the system lists (its release is not in the table);
// pulled out and plugged in again it is reported gone, then back under its
// new device number.
TEST(UsbHotplugTest, ReportsTheCalculatorThereAtTheStartThenGoneAndBack) {
  FakeUsbFarEnd device({0xe008, 0x0300, "TI-84 Plus T"});
  Reports reports;
  UsbHotplugWatcher watcher(reports.Listener());
  std::vector<FoundUsbDevice> present;
  ASSERT_EQ(watcher.Start(present), "");
  ASSERT_EQ(present.size(), 1u);
  EXPECT_EQ(present[0].type, UsbLinkType::kCalculator);
  EXPECT_EQ(present[0].name, "TI-84 Plus T");
  EXPECT_EQ(present[0].UsbId(), "0451:e008");
  EXPECT_EQ(present[0].release, 0x0300);

  device.Unplug();
  ASSERT_TRUE(reports.WaitFor(1));
  device.PlugIn();
  ASSERT_TRUE(reports.WaitFor(2));
  const auto events = reports.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].arrived);
  EXPECT_TRUE(events[0].device.SamePlace(present[0]));
  EXPECT_TRUE(events[1].arrived);
  EXPECT_FALSE(events[1].device.SamePlace(present[0]));
  EXPECT_EQ(events[1].device.name, "TI-84 Plus T");
}

// The SilverLink plugged in once the watch runs is reported as the cable.
TEST(UsbHotplugTest, ReportsTheCablePluggedInLater) {
  FakeUsbFarEnd device(0xe001);
  device.Unplug();
  Reports reports;
  UsbHotplugWatcher watcher(reports.Listener());
  std::vector<FoundUsbDevice> present;
  ASSERT_EQ(watcher.Start(present), "");
  EXPECT_TRUE(present.empty());
  device.PlugIn();
  ASSERT_TRUE(reports.WaitFor(1));
  const auto events = reports.Events();
  EXPECT_TRUE(events[0].arrived);
  EXPECT_EQ(events[0].device.type, UsbLinkType::kCable);
  EXPECT_EQ(events[0].device.name, "SilverLink");
  EXPECT_EQ(events[0].device.UsbId(), "0451:e001");
}

// Another TI device (the CX II, which no link here reaches) is not listed.
TEST(UsbHotplugTest, LeavesOtherDevicesOut) {
  FakeUsbFarEnd device({0xe022, 0x0100, "TI-Nspire CX II"});
  Reports reports;
  UsbHotplugWatcher watcher(reports.Listener());
  std::vector<FoundUsbDevice> present;
  ASSERT_EQ(watcher.Start(present), "");
  EXPECT_TRUE(present.empty());
}

}  // namespace

}  // namespace lumigrab
