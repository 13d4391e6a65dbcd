#include "app/RecordCommand.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QStatusBar>
#include <QTimer>
#include <new>

#include "app/Image.h"
#include "app/MainForm.h"
#include "image/FileFormat.h"
#include "app/ScreenRequestCommand.h"
#include "image/PictureRegion.h"
#include "transfer/ScreenRequest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// The recording keeps the screen's own size, as "Save..." does.
constexpr int kRecordingScale = 1;


}  // namespace

RecordCommand::RecordCommand(TMainForm& form, ScreenRequestCommand& request)
    : QObject(&form),
      form_(form),
      action_(new QAction(QStringLiteral("Record..."), form.Image)) {
  action_->setObjectName(QStringLiteral("record"));
  action_->setCheckable(true);
  connect(action_, &QAction::triggered, this, &RecordCommand::RecordOrStop);
  form.Image->addAction(action_);
  connect(form.StatusBar, &QStatusBar::messageChanged, this, &RecordCommand::StatusShown);
  request.OnEnd([this](const RequestEnd& end) { RequestEnded(end); });
}

RecordCommand::~RecordCommand() {
  // The window going away ends the file too, quietly: there is no window
  // left to report to.
  if (recorder_) recorder_->Finish(GifRecorder::Clock::now());
}

void RecordCommand::RecordOrStop() {
  if (Recording()) {
    Stop();
    return;
  }
  if (!dialog_) {
    // Made when first wanted, as the save dialog is (see TMainForm::SaveDialog).
    dialog_ = new QFileDialog(&form_, QStringLiteral("Record"));
    dialog_->setOption(QFileDialog::DontUseNativeDialog);
    dialog_->setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
    dialog_->setFileMode(QFileDialog::AnyFile);
    dialog_->setNameFilter(QString::fromUtf8(FileFormatRowOf(PictureFormat::kGif).filter));
    dialog_->setDefaultSuffix({});  // the name is used exactly as typed, as when saving
  }
  const bool accepted = dialog_->exec() == QDialog::Accepted;
  const QStringList chosen = dialog_->selectedFiles();
  if (accepted && !chosen.isEmpty()) Start(chosen.first());
  ShowMenuText();  // unchecked again when nothing was started
}

void RecordCommand::Start(const QString& path) {
  std::string error;
  toldQuantised_ = false;
  try {
    rate_.Start(GifRecorder::Clock::now());
    recorder_ = GifRecorder::Create(QFile::encodeName(path).toStdString(), kRecordingScale, error);
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to record";
  }
  if (!recorder_) form_.ShowError(QString::fromStdString(error));
  ShowMenuText();
}

void RecordCommand::Stop() {
  if (!recorder_) return;
  std::string error;
  try {
    error = recorder_->Finish(GifRecorder::Clock::now());
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to end the recording: it holds the frames before the last";
  }
  recorder_.reset();
  ShowMenuText();
  if (!error.empty()) form_.ShowError(QString::fromStdString(error));
}

void RecordCommand::StatusShown(const QString& text) {
  // The reception cycle adds "Done" to its text once the picture is whole
  // and painted; a failed or cut-short transfer never does, so no partial
  // picture becomes a frame. A request's "Done" comes with its end, which
  // adds its frame itself.
  if (!recorder_ || !text.endsWith(QString::fromStdString(kDoneSuffix)) ||
      text == QString::fromStdString(kRequestingText + kDoneSuffix))
    return;
  AddShownPicture();
}

void RecordCommand::RequestEnded(const RequestEnd& end) {
  if (!recorder_ || !end.arrived) return;
  if (AddShownPicture() && !toldQuantisedNow_)
    form_.SetStatusText(rate_.Text(kRecordingLabel, GifRecorder::Clock::now()));
}

bool RecordCommand::AddShownPicture() {
  toldQuantisedNow_ = false;
  // Recorded as the window shows it, at least 240 x 128 (a TI-89's screen
  // top-left, white beyond), so that a recording mixing such screens with
  // grey transfers cuts none of them.
  const QSize area = form_.Image->AreaSize();
  std::string error;
  try {
    const Picture shown = PictureOnCanvas(form_.Image->ToPicture(), area.width(), area.height());
    error = recorder_->AddPicture(shown, GifRecorder::Clock::now());
  } catch (const std::bad_alloc&) {
    // The frames so far stay in the file; this one cannot be made.
    error = "Not enough memory to record the picture: the recording ends with the frames so far";
  }
  if (error.empty()) rate_.Add();
  if (error.empty() && recorder_->Quantised() && !toldQuantised_) {
    // Once per recording, in the status bar until the next transfer's text.
    toldQuantised_ = toldQuantisedNow_ = true;
    form_.SetStatusText(kQuantisedText);
  }
  if (!error.empty()) {
    // The file cannot take more: what it holds so far is kept as written.
    recorder_.reset();
    ReportLater(error);
  }
  ShowMenuText();
  return error.empty();
}

void RecordCommand::ShowMenuText() {
  action_->setText(recorder_ ? QStringLiteral("Stop recording") : QStringLiteral("Record..."));
  action_->setChecked(recorder_ != nullptr);
}

void RecordCommand::ReportLater(const std::string& error) {
  QTimer::singleShot(0, this, [this, message = QString::fromStdString(error)] {
    form_.ShowError(message);
  });
}

}  // namespace lumigrab
