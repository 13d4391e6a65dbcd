// What the package and the README say of the calculators agrees with the
// calculator table: the AppStream data offers Lumigrab for every USB id the
// program opens, the README's table has one line per model with its links,
// USB ids and screen, and the description names every model.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "link/cable/CableProblems.h"
#include "link/direct/UsbCalculators.h"
#include "protocol/Calculators.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(CalculatorLists, TheAppStreamDataOffersLumigrabForEveryUsbIdItOpens) {
  const std::string metainfo = ReadText(BINARY_DIR "/installed/io.github.lumigrab.Lumigrab.metainfo.xml");
  std::set<std::string> wanted = {"usb:v0451p" + Upper(kSilverLinkProduct) + "d*"};
  for (const uint16_t product : kUsbCalculatorProducts) wanted.insert("usb:v0451p" + Upper(UsbIdText(product).data()) + "d*");
  std::set<std::string> listed;
  const std::string open = "<modalias>", close = "</modalias>";
  for (size_t at = metainfo.find(open); at != std::string::npos; at = metainfo.find(open, at + 1)) {
    const size_t start = at + open.size();
    listed.insert(metainfo.substr(start, metainfo.find(close, start) - start));
  }
  EXPECT_EQ(listed, wanted);
}

// The README's calculator table: its lines from "| name | `option` |".
std::string ReadmeLineOf(const std::string& readme, const CalculatorRow& row) {
  const std::string head = std::string("\n| ") + row.name + " | `" + row.option + "` | ";
  const size_t at = readme.find(head);
  if (at == std::string::npos) return {};
  return readme.substr(at + 1, readme.find('\n', at + 1) - at - 1);
}

TEST(CalculatorLists, TheReadmeTableHasEachModelWithItsLinksIdsAndScreen) {
  const std::string readme = ReadText(SOURCE_DIR "/README.md");
  for (const CalculatorRow& row : kCalculatorRows) {
    if (row.model == CalculatorModel::kAuto) continue;
    SCOPED_TRACE(row.name);
    const std::string line = ReadmeLineOf(readme, row);
    ASSERT_FALSE(line.empty()) << "no line for " << row.option;
    EXPECT_EQ(line.find("link port") != std::string::npos, OnLinkPort(row)) << line;
    std::string ids;
    for (const UsbIdentity& identity : row.usb) {
      const std::string id = std::string("0451:") + UsbIdText(identity.product).data();
      if (identity.product != 0 && ids.find(id) == std::string::npos) ids += (ids.empty() ? "" : ", ") + id;
    }
    EXPECT_EQ(line.find("own USB port") != std::string::npos, OnOwnUsb(row)) << line;
    if (OnOwnUsb(row)) {
      EXPECT_NE(line.find("own USB port (" + ids + ")"), std::string::npos) << line;
    }
    const std::string shown = std::to_string(row.visibleWidth) + " × " + std::to_string(row.visibleHeight);
    EXPECT_NE(line.find("| " + shown), std::string::npos) << line;
  }
  // No line for a model the table does not have.
  std::istringstream lines(readme.substr(readme.find("| Calculator | `--model` |")));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  size_t models = 0;
  while (std::getline(lines, line) && line.rfind("| ", 0) == 0) ++models;
  EXPECT_EQ(models, kCalculatorRows.size() - 1);
}

// lumigrab's manual page names each USB id with the calculators that show
// themselves with it, as the udev rule needs them.
TEST(CalculatorLists, TheManualPageNamesEveryUsbIdWithItsCalculators) {
  std::string page = ReadText(BINARY_DIR "/installed/lumigrab.1");
  for (size_t at = page.find("\\-"); at != std::string::npos; at = page.find("\\-", at)) page.erase(at, 1);
  const size_t from = page.find("calculators' own USB ports");
  ASSERT_NE(from, std::string::npos);
  const std::string list = page.substr(from, page.find("need a udev rule", from) - from);
  size_t next = 0;
  for (const uint16_t product : kUsbCalculatorProducts) {
    const size_t at = list.find(UsbIdText(product).data(), next);
    ASSERT_NE(at, std::string::npos) << UsbIdText(product).data() << " in " << list;
    const size_t end = list.find(';', at);
    const std::string names = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    for (const UsbCalculatorRow& row : kUsbCalculatorRows)
      if (row.product == product) {
        EXPECT_NE(names.find(row.name), std::string::npos) << row.name << " under " << names;
      }
    next = at;
  }
}

// Each model is named in the description the package, the AppStream data and
// the README's first paragraph share.
TEST(CalculatorLists, TheDescriptionNamesEveryModel) {
  const std::string about = ReadText(SOURCE_DIR "/packaging/about.cmake");
  const std::string list = about.substr(0, about.find("set(LUMIGRAB_CABLES"));
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model != CalculatorModel::kAuto) {
      EXPECT_NE(list.find(std::string("\"") + row.name + "\""), std::string::npos) << row.name;
    }
}

}  // namespace

}  // namespace lumigrab
