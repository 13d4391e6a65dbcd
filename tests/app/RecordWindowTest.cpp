// Recording from the window: "Record..." asks for a GIF name in a dialog
// titled "Record", every picture that arrives whole (received or requested)
// becomes a frame, the entry is checked and reads "Stop recording" while it
// runs, a requested frame shows the count, and stopping, closing the window
// or a failed write ends the file.
#include <sys/resource.h>

#include <csignal>

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// The screens a recording shows, one a frame.
std::optional<std::vector<Picture>> ReadGifFrames(const std::string& path) {
  const auto gif = ReadGif(path);
  if (!gif) return std::nullopt;
  return gif->Screens();
}

// The calculator model with another screen for each request after one it
// answered: a line one row further down.
class NewScreenEachTime : public Registers {
 public:
  explicit NewScreenEachTime(ModelRegisters& calculator) : calculator_(calculator) { Next(); }
  std::string Claim(uint16_t dataPort) override { return calculator_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override { return calculator_.Read(address); }
  void Write(uint16_t address, uint16_t value) override {
    if (calculator_.Responder().ScreensAcknowledged() != answered_) Next();
    calculator_.Write(address, value);
  }

 private:
  void Next() {
    answered_ = calculator_.Responder().ScreensAcknowledged();
    Picture screen;
    screen.Fill(kWhite);
    for (int x = 0; x < kPictureWidth; ++x) screen.At(x, answered_ % kPictureHeight) = 0x000000;
    calculator_.Responder().SetScreen(screen);
  }

  ModelRegisters& calculator_;
  int answered_ = 0;
};

class RecordWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form = MakeForm(LinkOn(registers));
    RecordStatuses(*form);
    record = MenuEntry(*form, "Record...");
    ASSERT_NE(record, nullptr);
  }
  void TearDown() override {
    form.reset();
    WindowTest::TearDown();
  }

  // Chooses "Record..." and answers its dialog with path.
  void StartRecording(const QString& path) {
    QString title;
    WhenShown answer([&] { return RecordDialog(); },
                     [&](QWidget* widget) {
                       auto* dialog = static_cast<QFileDialog*>(widget);
                       title = dialog->windowTitle();
                       dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                       static_cast<QDialog*>(dialog)->accept();
                     });
    record->trigger();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(title, QStringLiteral("Record"));
  }

  // The window's dialogs other than its save dialog: the one "Record..." opens.
  QFileDialog* RecordDialog() {
    for (QFileDialog* dialog : form->findChildren<QFileDialog*>())
      if (dialog != form->SaveDialog) return dialog;
    return nullptr;
  }

  // The calculator sends sample's picture and the window's timer ticks
  // receive it, up to its "...Done".
  Picture Receive(const DemoPicture& sample) {
    const auto done = [this] {
      return !statuses.isEmpty() && statuses.last().endsWith(QStringLiteral("Done"));
    };
    calculator.Calculator().Send(EncodeTransfer(sample.picture, sample.layerCount));
    statuses.clear();
    for (int tick = 0; tick < 50 && !(done() || statuses.contains("Waiting to recieve...")); ++tick)
      form->TimerTimer();
    EXPECT_TRUE(statuses.filter(QStringLiteral("Done")).size() == 1) << statuses.join(" | ").toStdString();
    return NearestGreys(sample.picture, sample.layerCount);
  }

  std::string Path(const char* name) const { return saveDir.filePath(name).toStdString(); }

  ModelRegisters calculator;
  SwitchedRegisters registers{&calculator};
  std::unique_ptr<TMainForm> form;
  QAction* record = nullptr;
};

TEST_F(RecordWindowTest, ReceivedAndRequestedPicturesBecomeFramesUntilStopped) {
  StartRecording(saveDir.filePath("screen.gif"));
  EXPECT_EQ(record->text(), QStringLiteral("Stop recording"));
  EXPECT_TRUE(record->isChecked());
  EXPECT_EQ(record->objectName(), QStringLiteral("record"));

  const std::vector<DemoPicture> samples = SampleScreens();
  ASSERT_GE(samples.size(), 3U);
  std::vector<Picture> expected;
  expected.push_back(Receive(samples[0]));
  expected.push_back(Receive(samples[1]));
  expected.push_back(Receive(samples[2]));

  // A request that fails adds nothing; one that is answered adds its screen.
  calculator.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  MenuEntry(*form, "Get screen")->trigger();
  AwaitRequest(*form);
  EXPECT_TRUE(statuses.filter(QStringLiteral("Recording:")).isEmpty()) << "a failed request is no frame";
  Picture requested;
  requested.Fill(kWhite);
  for (int x = 0; x < kPictureWidth; ++x) requested.At(x, 7) = 0x000000;
  calculator.Calculator().SetAnswerFaults({});
  calculator.Responder().SetScreen(requested);
  MenuEntry(*form, "Get screen")->trigger();
  AwaitRequest(*form);
  ASSERT_EQ(form->Image->ToPicture(), requested);
  expected.push_back(requested);
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_TRUE(statuses.last().startsWith(QStringLiteral("Recording: 4 frames, "))) << statuses.last().toStdString();

  MenuEntry(*form, "Stop recording")->trigger();
  EXPECT_EQ(record->text(), QStringLiteral("Record..."));
  EXPECT_FALSE(record->isChecked());
  const auto frames = ReadGifFrames(Path("screen.gif"));
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(*frames, expected);
  EXPECT_TRUE(errors.isEmpty());

  // Pictures after the stop are no longer recorded.
  Receive(samples[0]);
  EXPECT_EQ(ReadGifFrames(Path("screen.gif"))->size(), expected.size());
}

// A TI-89's screen is recorded as the window shows it, the whole 240 x 128
// with white beyond its 160 x 100, so a grey transfer after it is not cut.
TEST_F(RecordWindowTest, ATi89ScreenIsRecordedAsTheWindowShowsIt) {
  ModelRegisters ti89{CalculatorModel::kTi89};
  registers.target = &ti89;
  form->Model = CalculatorModel::kTi89;
  StartRecording(saveDir.filePath("mixed.gif"));

  Picture screen;
  for (int x = 0; x < kPictureWidth; ++x) screen.At(x, 7) = 0x000000;
  for (int y = 0; y < kPictureHeight; ++y) screen.At(200, y) = 0x000000;  // beyond its display
  ti89.Responder().SetScreen(screen);
  MenuEntry(*form, "Get screen")->trigger();
  AwaitRequest(*form);
  Picture shown;
  for (int x = 0; x < 160; ++x) shown.At(x, 7) = 0x000000;
  std::vector<Picture> expected = {shown};

  registers.target = &calculator;
  expected.push_back(Receive(SampleScreens().at(2)));
  MenuEntry(*form, "Stop recording")->trigger();
  EXPECT_EQ(ReadGifFrames(Path("mixed.gif")), expected);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(RecordWindowTest, ClosingTheWindowEndsTheFile) {
  StartRecording(saveDir.filePath("closed.gif"));
  const Picture received = Receive(SampleScreens()[1]);

  form->close();

  const auto frames = ReadGifFrames(Path("closed.gif"));
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(*frames, std::vector<Picture>{received});
}

TEST_F(RecordWindowTest, AFileThatCannotBeWrittenIsReportedAndEndsTheRecording) {
  StartRecording(saveDir.filePath("missing/screen.gif"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(record->text(), QStringLiteral("Record..."));
  EXPECT_FALSE(record->isChecked());
}

// The live view's screens are recorded as they come, and the status bar
// counts the recording's frames instead of the view's.
TEST_F(RecordWindowTest, TheLiveViewsScreensAreFramesCountedInTheStatusBar) {
  StartRecording(saveDir.filePath("live.gif"));
  QAction* live = form->findChild<QAction*>(QStringLiteral("liveView"));
  ASSERT_NE(live, nullptr);
  const auto counted = [this] {
    int most = 0;
    for (const QString& text : statuses.filter(QRegularExpression("^Recording: \\d+ frames?, \\d+\\.\\d per second$")))
      most = std::max(most, text.section(' ', 1, 1).toInt());
    return most;
  };
  // Each frame another screen, so that none is merged with the one before:
  // changed on the requests' own thread, as the next request begins.
  NewScreenEachTime changing(calculator);
  registers.target = &changing;
  live->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return counted() >= 3; }, kEventLimitMs));
  EXPECT_TRUE(form->StatusText().starts_with("Recording: ")) << form->StatusText();
  live->trigger();
  AwaitRequest(*form);
  registers.target = &calculator;
  MenuEntry(*form, "Stop recording")->trigger();

  const auto frames = ReadGifFrames(Path("live.gif"));
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(static_cast<int>(frames->size()), counted());
  EXPECT_EQ(static_cast<int>(frames->size()), calculator.Responder().ScreensAcknowledged());
  EXPECT_TRUE(errors.isEmpty());
}

// The entry is checkable, so choosing it checks it at once; a dialog
// cancelled leaves it unchecked, with nothing recording.
TEST_F(RecordWindowTest, ACancelledDialogLeavesTheEntryUnchecked) {
  WhenShown cancel([&] { return RecordDialog(); }, [](QWidget* widget) { static_cast<QDialog*>(widget)->reject(); });
  record->trigger();
  EXPECT_TRUE(cancel.Answered());
  EXPECT_FALSE(record->isChecked());
  EXPECT_EQ(record->text(), QStringLiteral("Record..."));
}

// The file may grow no further than it is once recording starts, as on a
// full disc: the next frame written fails, which is reported once, after the
// reception cycle, and the recording ends.
TEST_F(RecordWindowTest, AFailedWriteEndsTheRecordingAndIsReported) {
  StartRecording(saveDir.filePath("full.gif"));
  ASSERT_EQ(record->text(), QStringLiteral("Stop recording"));
  rlimit unlimited{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit full = unlimited;
  full.rlim_cur = static_cast<rlim_t>(QFileInfo(saveDir.filePath("full.gif")).size());
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);

  const std::vector<DemoPicture> samples = SampleScreens();
  for (size_t i = 0; i < samples.size() && record->text().startsWith("Stop"); ++i) {
    Receive(samples[i]);
    EXPECT_TRUE(errors.isEmpty());  // not in the middle of the cycle
  }
  setrlimit(RLIMIT_FSIZE, &unlimited);
  std::signal(SIGXFSZ, previous);
  QCoreApplication::processEvents();

  EXPECT_EQ(record->text(), QStringLiteral("Record..."));
  EXPECT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
}

}  // namespace

}  // namespace lumigrab
