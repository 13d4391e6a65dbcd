// The packaged udev rule lets the user at the seat and group plugdev open
// every USB device the program looks for, and the README shows the user
// exactly the rules the package installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "link/cable/CableProblems.h"
#include "link/direct/UsbCalculatorPort.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

TEST(UsbRule, GrantsAccessToEveryUsbDeviceTheProgramOpens) {
  std::vector<std::string> rules;
  std::istringstream lines(ReadText(SOURCE_DIR "/packaging/69-lumigrab-usb-link.rules"));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') rules.push_back(line);

  std::vector<UsbDevice> devices = {kSilverLinkUsb};
  devices.insert(devices.end(), kUsbCalculatorDevices.begin(), kUsbCalculatorDevices.end());
  for (const UsbDevice& device : devices) {
    const std::string rule = std::string("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"") +
                             device.vendor + "\", ATTR{idProduct}==\"" + device.product +
                             "\", GROUP=\"plugdev\", MODE=\"0660\", TAG+=\"uaccess\"";
    EXPECT_EQ(std::count(rules.begin(), rules.end(), rule), 1) << device.name;
  }
  EXPECT_EQ(rules.size(), devices.size());
  // Every product id of the calculator table is among the devices the rule covers.
  for (const CalculatorRow& row : kCalculatorRows)
    for (const UsbIdentity& identity : row.usb) {
      if (identity.product == 0) continue;
      EXPECT_TRUE(std::any_of(devices.begin(), devices.end(),
                              [&](const UsbDevice& device) {
                                return std::string(device.product) == UsbIdText(identity.product).data();
                              }))
          << identity.name;
    }
  const std::string readme = ReadText(SOURCE_DIR "/README.md");
  for (const std::string& rule : rules) EXPECT_NE(readme.find("\n    " + rule + "\n"), std::string::npos) << rule;
}

}  // namespace

}  // namespace lumigrab
