// The window on a SilverLink that is pulled out, through the real cable
// library over the fake libusb: the status bar says the cable was unplugged,
// and the window opens it again by itself once it is back, or when its entry
// is chosen again; pictures then arrive as before.
#include <QComboBox>
#include <QStatusBar>
#include <QTest>

#include "app/Image.h"
#include "calculator/SampleScreens.h"
#include "chooser/LinkKinds.h"
#include "image/LayerEncoding.h"
#include "link/cable/ByteCableLink.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/LibraryCable.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

constexpr const char* kUnplugged = "No access to SilverLink: the cable was unplugged";
constexpr const char* kWaiting = "Waiting to recieve...";
// Every wait here ends as soon as what it waits for is shown; the bound only
// keeps a failure from hanging.
constexpr int kBoundMs = 30000;

class UsbUnplugWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RouteCableLibraryLog(false);
    form_ = MakeForm(
        std::make_unique<ByteCableLink>(std::make_unique<LibraryCable>(RowOf(LinkKind::kSilverLink).cable, std::string())));
    RecordStatuses(*form_);
    Choose(0);
    ASSERT_EQ(Status(), kWaiting);
  }
  void TearDown() override {
    form_.reset();
    WindowTest::TearDown();
  }

  void Choose(int index) {
    form_->ComboBox->setCurrentIndex(index);
    emit form_->ComboBox->activated(index);
  }
  std::string Status() const { return form_->StatusBar->currentMessage().toStdString(); }
  bool WaitForStatus(const std::string& text) {
    return QTest::qWaitFor([&] { return Status() == text; }, kBoundMs);
  }
  // A three-layer picture sent whole and shown pixel for pixel.
  void ExpectAWholePicture() {
    const Picture screen = SampleScreens()[2].picture;
    statuses.clear();
    device_.Send(EncodeTransfer(screen, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains("Recieving a 3 layer picture...Done"); }, kBoundMs));
    EXPECT_EQ(form_->Image->ToPicture(), NearestGreys(screen, 3));
  }

  FakeUsbFarEnd device_{0xe001};
  std::unique_ptr<TMainForm> form_;
};

TEST_F(UsbUnplugWindowTest, SaysTheCableWasUnpluggedAndOpensItAgainByItselfOnceBack) {
  ExpectAWholePicture();
  device_.Unplug();
  ASSERT_TRUE(WaitForStatus(kUnplugged));

  device_.PlugIn();
  ASSERT_TRUE(WaitForStatus(kWaiting));
  EXPECT_EQ(form_->CalculatorLink().LostReason(), "");
  ExpectAWholePicture();
}

// Pulled out in the middle of a picture: the picture is not finished, and
// choosing the entry opens the cable once it is back.
TEST_F(UsbUnplugWindowTest, ChoosingTheEntryAgainOpensTheCableOnceBack) {
  std::vector<uint8_t> cut = EncodeTransfer(SampleScreens()[1].picture, 2);
  cut.resize(3 + 3000);
  device_.Send(cut);
  device_.UnplugOnRead();
  ASSERT_TRUE(WaitForStatus(kUnplugged));
  EXPECT_FALSE(statuses.contains("Recieving a 2 layer picture...Done"));

  Choose(0);  // still away: the opening says why
  EXPECT_EQ(Status(), "No access to SilverLink: no SilverLink cable is plugged in (no USB device 0451:e001)");
  device_.PlugIn();
  Choose(0);
  EXPECT_EQ(Status(), kWaiting);
  ExpectAWholePicture();
}

}  // namespace

}  // namespace lumigrab
