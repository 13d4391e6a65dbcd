// The packaged udev rule lets the user at the seat and group plugdev open
// every USB device the program looks for, and the README shows the user
// exactly the rules the package installs; the rule's comment names the
// models of each USB id as the USB table has them.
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
  // Its comment names the models of each product id, as the USB table has them.
  std::string comment;
  std::istringstream all(ReadText(SOURCE_DIR "/packaging/69-lumigrab-usb-link.rules"));
  for (std::string line; std::getline(all, line);)
    if (line.rfind("# ", 0) == 0) comment += line.substr(2) + " ";
  for (const uint16_t product : kUsbCalculatorProducts) {
    const size_t at = comment.find(std::string(UsbIdText(product).data()) + " ");
    ASSERT_NE(at, std::string::npos) << UsbIdText(product).data();
    const std::string models = comment.substr(at, comment.find_first_of(";.", at) - at);
    for (const UsbCalculatorRow& row : kUsbCalculatorRows)
      if (row.product == product) {
        EXPECT_NE(models.find(row.name), std::string::npos) << row.name << " under " << models;
      }
  }
  const std::string readme = ReadText(SOURCE_DIR "/README.md");
  for (const std::string& rule : rules) EXPECT_NE(readme.find("\n    " + rule + "\n"), std::string::npos) << rule;
}

}  // namespace

}  // namespace lumigrab
