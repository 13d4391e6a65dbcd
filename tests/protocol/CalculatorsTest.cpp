// The calculator table's rows hold together, and what is made from them
// (the USB table, the product ids, the hardware bytes, the names of models
// answering alike) says what the rows say.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "link/direct/UsbCalculatorList.h"
#include "link/direct/UsbCalculators.h"
#include "protocol/Calculators.h"

namespace lumigrab {

namespace {

TEST(CalculatorTable, EachNameAndOptionNamesOneRowAndEveryUsbNameOneIdentity) {
  std::set<std::string> options, names, usbNames;
  for (const CalculatorRow& row : kCalculatorRows) {
    EXPECT_TRUE(options.insert(row.option).second) << row.option;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(CalculatorNamed(row.option), &row);
    EXPECT_EQ(&CalculatorRowOf(row.model), &row);
    for (const UsbIdentity& identity : row.usb) {
      if (identity.product != 0) {
        EXPECT_TRUE(usbNames.insert(identity.name).second) << identity.name;
      }
    }
  }
  EXPECT_EQ(CalculatorNamed("ti-92"), nullptr);
  EXPECT_EQ(CalculatorNamed(""), nullptr);
}

// A row reached on the link port has all its ids, and one reached on its own
// USB port its exchange, its library model and a family; a row of neither is
// only auto's.
TEST(CalculatorTable, EveryRowCarriesWhatEachOfItsLinksNeeds) {
  for (const CalculatorRow& row : kCalculatorRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(OnLinkPort(row) || OnOwnUsb(row), row.model != CalculatorModel::kAuto);
    if (OnLinkPort(row)) {
      EXPECT_NE(row.answerId, 0);
      EXPECT_TRUE(Takes(row, row.pcId));
    } else {
      EXPECT_EQ(row.answerId, 0);
      EXPECT_EQ(row.takes[0], 0);
      EXPECT_FALSE(row.readyCheck || row.answersVersion);
    }
    EXPECT_EQ(OnOwnUsb(row), row.usbExchange != UsbProtocol::kNone);
    EXPECT_EQ(OnOwnUsb(row), row.libraryModel != calculator_library::kNone);
    EXPECT_EQ(OnOwnUsb(row), row.family != nullptr);
    EXPECT_LE(row.visibleWidth, row.width);
    EXPECT_LE(row.visibleHeight, row.height);
  }
}

// The USB table holds each identity of the calculator table once, with its
// model's facts, sorted by product id and then release, any release last.
TEST(UsbTable, HoldsEveryIdentityOnceInProductOrder) {
  size_t identities = 0;
  for (const CalculatorRow& row : kCalculatorRows)
    for (const UsbIdentity& identity : row.usb) {
      if (identity.product == 0) continue;
      ++identities;
      const UsbCalculatorRow* usb = UsbCalculatorCalled(identity.name);
      ASSERT_NE(usb, nullptr) << identity.name;
      EXPECT_EQ(usb->model, row.model);
      EXPECT_EQ(usb->product, identity.product);
      EXPECT_EQ(usb->release, identity.release);
      EXPECT_STREQ(usb->option, row.option);
      EXPECT_EQ(usb->format, identity.format.value_or(row.format));
      EXPECT_EQ(usb->libraryModel, row.libraryModel);
    }
  EXPECT_EQ(kUsbCalculatorRows.size(), identities);
  for (size_t i = 1; i < kUsbCalculatorRows.size(); ++i) {
    const UsbCalculatorRow& a = kUsbCalculatorRows[i - 1];
    const UsbCalculatorRow& b = kUsbCalculatorRows[i];
    const bool releaseOrder = b.release == 0 || (a.release != 0 && a.release <= b.release);
    EXPECT_TRUE(a.product < b.product || (a.product == b.product && releaseOrder)) << a.name << " before " << b.name;
  }
  std::set<uint16_t> products;
  for (const UsbCalculatorRow& row : kUsbCalculatorRows) products.insert(row.product);
  EXPECT_EQ(std::set<uint16_t>(kUsbCalculatorProducts.begin(), kUsbCalculatorProducts.end()), products);
  EXPECT_EQ(kUsbCalculatorProducts.size(), products.size());
}

TEST(UsbTable, ProductIdsReadAsSysWritesThem) {
  EXPECT_STREQ(UsbIdText(0xe003).data(), "e003");
  EXPECT_STREQ(UsbIdText(0x0451).data(), "0451");
  EXPECT_STREQ(UsbIdText(0xABCD).data(), "abcd");
  EXPECT_STREQ(UsbIdText(0).data(), "0000");
}

// A product id shared by several models is called by their family; one of
// a single model by that model; one of none by nothing.
TEST(UsbTable, ProductIdsAreCalledByTheirFamily) {
  for (const UsbCalculatorRow& row : kUsbCalculatorRows) EXPECT_STREQ(UsbProductFamily(row.product), row.family);
  EXPECT_STREQ(UsbProductFamily(0xe008), "TI-84 Plus family");
  EXPECT_STREQ(UsbProductFamily(0xe004), "TI-89 Titanium");
  EXPECT_EQ(UsbProductFamily(0xe001), nullptr);  // the SilverLink, a cable
  EXPECT_EQ(UsbProductFamily(kNspireCxIi.product), nullptr);
}

// The texts made from the USB table name its product ids and models as a
// reader lists them.
TEST(UsbTable, TextsListItsIdsAndNames) {
  EXPECT_STREQ(kNoUsbCalculatorText,
               "no calculator is plugged in by its own USB port (no USB device 0451:e003, e004, e008 or e012)");
  const std::string manual = kDirectLinkManual;
  EXPECT_EQ(manual.rfind("a calculator plugged in by its own USB port (USB ids 0451:e003, e004, e008 and e012: the "
                         "TI-84 Plus, TI-82 Advanced, TI-89 Titanium, ",
                         0),
            0u)
      << manual;
  EXPECT_NE(manual.find(" TI-84 Plus T, TI-Nspire and TI-Nspire CX), through the calculator library libticalcs2;"),
            std::string::npos)
      << manual;
  for (const UsbCalculatorRow& row : kUsbCalculatorRows) EXPECT_NE(manual.find(row.name), std::string::npos);
}

// The version's hardware byte names the model among those sharing its ids,
// and every model that answers the version request sends a byte that names
// it, or, where its own is not known, none.
TEST(HardwareBytes, NameTheModelThatSendsThem) {
  const struct {
    int byte;
    CalculatorModel model;
  } cases[] = {{0, CalculatorModel::kTi83Plus}, {1, CalculatorModel::kTi83Plus}, {2, CalculatorModel::kTi84Plus},
               {3, CalculatorModel::kTi84Plus}, {4, CalculatorModel::kAuto},     {255, CalculatorModel::kAuto}};
  for (const auto& c : cases) EXPECT_EQ(ModelOfHardware(static_cast<uint8_t>(c.byte)), c.model) << c.byte;
  for (const CalculatorRow& row : kCalculatorRows) {
    if (!row.answersVersion) continue;
    const bool known = row.hardware.low <= row.hardware.high;
    EXPECT_EQ(ModelOfHardware(HardwareByteOf(row)), known ? row.model : CalculatorModel::kAuto) << row.name;
  }
}

// Models answering with one id are named together where their screens are
// alike; the colour one carrying a TI-83 Plus's id stays apart.
TEST(AnsweringIds, NameEveryModelWhoseAnswerLooksAlike) {
  const struct {
    uint8_t id;
    const char* names;
  } cases[] = {{0x89, "TI-92"},
               {0x88, "TI-92 Plus or Voyage 200"},
               {0x98, "TI-89 or TI-89 Titanium"},
               {0x73, "TI-83 Plus or TI-84 Plus"},
               {0x00, ""},
               {0x42, ""}};
  for (const auto& c : cases) EXPECT_EQ(ModelsAnswering(c.id), c.names) << int(c.id);
}

TEST(UnreachableOnLinkPort, SaysWhyForModelsWithOnlyTheirOwnUsbPort) {
  EXPECT_EQ(UnreachableOnLinkPort(CalculatorModel::kAuto), "");
  EXPECT_EQ(UnreachableOnLinkPort(CalculatorModel::kTi84Plus), "");
  EXPECT_EQ(UnreachableOnLinkPort(CalculatorModel::kTi84PlusCe),
            "the TI-84 Plus CE is a model the link cannot reach: it gives its screen only through its own USB "
            "port; plug it into the PC by USB and use --cable directlink");
}

}  // namespace

}  // namespace lumigrab
