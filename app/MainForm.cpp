#include "app/MainForm.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "app/CopySize.h"
#include "app/ErrorDisplay.h"
#include "app/HistoryWindow.h"
#include "app/HelpCommands.h"
#include "app/Image.h"
#include "app/MemoryShort.h"
#include "app/PictureDrag.h"
#include "app/PictureFile.h"
#include "app/PictureHistory.h"
#include "app/PicturesFolderSave.h"
#include "app/PopupWidth.h"
#include "app/PortList.h"
#include "app/PresenterCommand.h"
#include "app/RecordCommand.h"
#include "app/RestingStatus.h"
#include "app/SaveDialog.h"
#include "app/ScreenRequestCommand.h"
#include "app/StatusLine.h"
#include "app/WatchCommand.h"
#include "app/WindowKeys.h"
#include "image/FileFormat.h"
#include "app/WindowMenus.h"
#include "app/WindowTitle.h"
#include "app/ZoomCommand.h"
#include "settings/SettingsFile.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// The layout is drawn for "MS Sans Serif" at 11 pixels (8 points at 96 dots
// per inch). Where that face is missing, the platform's small font at the
// same pixel size keeps the captions inside their buttons.
QFont WindowFont() {
  const QString designFace = QStringLiteral("MS Sans Serif");
  QFont font = QFontDatabase::families().contains(designFace)
                   ? QFont(designFace)
                   : QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
  font.setPixelSize(11);
  return font;
}

}  // namespace

TMainForm::TMainForm(std::unique_ptr<PortEntries> entries, QWidget* parent)
    : QWidget(parent),
      ShowError([this](const QString& message) { ShowStandardError(this, message); }) {
  CreateComponents();
  ports_ = new PortList(*ComboBox, std::move(entries), this);
  ports_->chosen = [this] {
    if (watch_) watch_->Stop();  // as on any other choice of port
    if (request_) request_->CutOff();
    OpenChosenEntry();
  };
  FormCreate();
  // Copy, save and Enter keys, and dragging the picture out as a PNG file,
  // both at the copy size chosen in the picture's context menu.
  auto* copySize = new CopySize(*this);
  new WindowKeys(*this, *copySize);
  auto* drag = new PictureDrag(*Image, *copySize);
  drag->ShowError = [this](const QString& message) { ShowError(message); };
  // The picture's context menu, in this order: F5 asks the calculator for
  // its screen, F6 keeps asking, recording, and the copy size.
  request_ = new ScreenRequestCommand(*this);
  request_->GuardLinkChanges(*ports_);
  watch_ = new WatchCommand(*this, *request_);
  record_ = new RecordCommand(*this, *request_);
  // Saving at once to the Pictures folder, and the session's pictures.
  History = new PictureHistory(*this);
  PicturesSave = new PicturesFolderSave(*this, *History);
  new HistoryWindow(*this, *History, *PicturesSave, *copySize);
  Image->addAction(copySize->MenuAction());
  AddChrome();
}

void TMainForm::AddChrome() {
  zoom_ = new ZoomCommand(*this);
  presenter_ = new PresenterCommand(*this);
  new HelpCommands(*this);
  new WindowMenus(*this);
  new WindowTitle(*this, *ComboBox, findChild<QAction*>(QStringLiteral("liveView")),
                  findChild<QAction*>(QStringLiteral("record")));
  new PopupWidth(*ComboBox);
}

TMainForm::~TMainForm() {
  // The port list, and the links it owns, go before the request command does.
  if (request_) request_->CutOff();
}

void TMainForm::CreateComponents() {
  setWindowTitle(QStringLiteral("Lumigrab"));
  // Fixed border: title bar with system menu, minimize and the close box, no maximize.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  move(272, 132);
  setFont(WindowFont());
  MakeFrame();

  Image = new TImage(ClientArea);
  Image->setGeometry(0, 0, kPictureWidth, kPictureHeight);
  Image->setToolTip(QStringLiteral("F5: get the screen \u00B7 F6: live view \u00B7 right-click for more"));

  SaveBtn = new QPushButton(QStringLiteral("Save..."), ClientArea);
  SaveBtn->setGeometry(5, 136, 65, 21);
  SaveBtn->setToolTip(QStringLiteral("Save the picture as a BMP or PNG file (Ctrl+S)"));
  connect(SaveBtn, &QPushButton::clicked, this, &TMainForm::SaveBtnClick);

  CancelBtn = new QPushButton(QStringLiteral("Close"), ClientArea);
  CancelBtn->setGeometry(87, 136, 65, 21);
  CancelBtn->setToolTip(QStringLiteral("Close the window, remembering the port (Ctrl+Q)"));
  connect(CancelBtn, &QPushButton::clicked, this, &TMainForm::CancelBtnClick);

  ComboBox = new QComboBox(ClientArea);
  ComboBox->setGeometry(168, 136, 65, 21);
  ComboBox->setToolTip(QStringLiteral("Where the calculator is linked: a parallel port, a link "
                                      "cable or the calculator's own USB port"));
  // The styled delegate honours a size hint per item, which gives the 13-pixel rows.
  // The port list fills it with the entries.
  ComboBox->setItemDelegate(new QStyledItemDelegate(ComboBox));
  // `activated` comes only from a choice by the user, never from setCurrentIndex.
  connect(ComboBox, &QComboBox::activated, this, &TMainForm::ComboBoxChange);

  StatusBar = new StatusLine(ClientArea);
  StatusBar->setGeometry(0, 164, 240, 19);
  StatusBar->setSizeGripEnabled(false);

  setTabOrder(SaveBtn, CancelBtn);
  setTabOrder(CancelBtn, ComboBox);

  Timer = new QTimer(this);
  Timer->setInterval(1);
  connect(Timer, &QTimer::timeout, this, &TMainForm::TimerTimer);
  Timer->start();
}

void TMainForm::MakeFrame() {
  // The layout puts the menu bar above the client area and fixes the
  // window's size to the two of them.
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  frame->setSizeConstraint(QLayout::SetFixedSize);
  MenuBar = new QMenuBar(this);
  frame->setMenuBar(MenuBar);
  ClientArea = new QWidget(this);
  ClientArea->setFixedSize(240, 183);
  frame->addWidget(ClientArea);
}

void TMainForm::MakeSaveDialog() {
  if (SaveDialog) return;
  SaveDialog = new TSaveDialog(this, QStringLiteral("Save Screenshot"));
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  // BMP first, as it always was; the name typed decides the format whichever is chosen.
  QStringList filters;
  for (const std::string& filter : StillFormatFilters()) filters << QString::fromStdString(filter);
  SaveDialog->setNameFilters(filters);
  SaveDialog->setDefaultSuffix({});  // the name is used exactly as typed
}

void TMainForm::FormCreate() {
  Image->SetBrushColour(kWhite);
  Image->Clear();
  SetStatusText(kWaitingText);
  ports_->Restore();
  OpenChosenEntry();
}

Link& TMainForm::CalculatorLink() { return ports_->Current(); }

ScreenSession& TMainForm::CalculatorSession() { return ports_->Session(); }

std::string TMainForm::NoAccessText() { return ports_->NoAccessText(); }

std::string TMainForm::LostStatus() { return ports_->LostStatus(); }

std::string TMainForm::WatchUsb() { return ports_->WatchUsb(); }

void TMainForm::OpenChosenEntry() {
  if (const CalculatorRow* row = CalculatorNamed(LoadCalculatorName())) rememberedCalculator_ = row->model;
  ports_->OpenChosen(rememberedCalculator_);
  ShowPortState();
}

void TMainForm::ShowPortState() {
  Link& link = CalculatorLink();
  const std::string text = NoAccessText();
  const bool grey = BringsGreyTransfers(link);
  restingText_ = grey ? kWaitingText : PressF5Text(ComboBox->currentText().toStdString(), Model);
  if (text.empty()) {
    // What stands behind the entry ("LPT1 is /dev/parport0 at 0xD010"), and
    // where a grey transfer can come, that F5 asks for the screen as well.
    StatusBar->SetNotes({QString::fromStdString(ports_->Description()),
                         grey ? QString::fromStdString(kRequestHint) : QString()});
    ShowRestingStatus();
    return;
  }
  // The reason rarely fits the bar; the tool tip shows it whole.
  StatusBar->SetNotes({QString::fromStdString(text)});
  SetStatusText(text);
}

void TMainForm::closeEvent(QCloseEvent* event) { FormClose(event); }

void TMainForm::FormClose(QCloseEvent* event) {
  // The link is the window's again before anything asks it, and nothing is
  // left running on it.
  request_->CutOff();
  // Only a change is written, so a file that held no calculator stays as it was.
  if (const CalculatorModel answered = CalculatorSession().PreferredModel();
      answered != CalculatorModel::kAuto && answered != rememberedCalculator_ &&
      SaveCalculatorName(CalculatorRowOf(answered).option).empty())
    rememberedCalculator_ = answered;
  std::string error = ports_->Store();
  if (std::string zoomError = zoom_->Store(); error.empty()) error = std::move(zoomError);
  // The port would be forgotten: the window stays, once, so the user learns
  // of it and can mend the file. Closing again tries the write again but
  // closes even if it still fails, or the program could never be ended.
  if (!error.empty() && !closeRefused_) {
    closeRefused_ = true;
    event->ignore();
    ShowError(QString::fromStdString(error));
    return;
  }
  closeRefused_ = false;
  watch_->Stop();
  record_->Stop();
  History->Clear();
  presenter_->Leave();
  event->accept();
}

void TMainForm::SaveBtnClick() {
  MakeSaveDialog();
  // Whatever was typed into a cancelled dialog is forgotten: it offers the
  // name of the last save, or nothing before the first. (selectFile ignores
  // an empty name, so the name field of Qt's own dialog is cleared directly.)
  if (!lastSaveFileName_.isEmpty()) {
    SaveDialog->selectFile(lastSaveFileName_);
  } else if (auto* name = SaveDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    name->clear();
  }
  if (SaveDialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = SaveDialog->selectedFiles();
  if (chosen.isEmpty()) return;
  lastSaveFileName_ = chosen.first();
  // The picture as it is now: one that arrived while the dialog was open is the one saved.
  RunWithinMemory(ShowError, QStringLiteral("save the picture"), [this] {
    const QString error = SavePictureFile(lastSaveFileName_, Image->ToPicture());
    if (!error.isEmpty()) ShowError(error);
  });
}

void TMainForm::CancelBtnClick() { close(); }

void TMainForm::ComboBoxChange() {
  ports_->ChosenByUser();
  OpenChosenEntry();
}

void TMainForm::TimerTimer() {
  // On a virtual cable a cycle on idle lines lasts the calculator's whole
  // patience (its reads there wait for a change), all that while blocking the
  // window; so an idle tick there sleeps until the lines change, a moment at
  // most, and leaves the cycle to the next tick. The demo's idle ticks sleep
  // the same way, until its next picture is due: a cycle on its idle lines
  // would spend 20000 polls at a real port's pace on every tick. Every other
  // link runs the cycle on every tick.
  constexpr std::chrono::milliseconds kIdleTickWait{20};
  Link& link = CalculatorLink();
  if (!link.WaitWhileIdle(kIdleTickWait)) ReceptionCycle(*this, link);
  // A link that went away (a virtual cable whose file was cut short, a cable
  // pulled out) reads idle from then on; the window keeps running and says
  // why nothing arrives. A cable says it as a failed opening would ("No
  // access to SilverLink: the cable was unplugged"); once it is back and open
  // again, the window waits for pictures again.
  const std::string lost = LostStatus();
  if (lost.empty()) {
    if (lostShown_.empty()) return;
    if (StatusText() == std::exchange(lostShown_, {})) ShowRestingStatus();
    return;
  }
  if (StatusText() != lost) SetStatusText(lost);
  lostShown_ = lost;
}

void TMainForm::SetStatusText(const std::string& text) {
  StatusBar->showMessage(QString::fromStdString(text));
}

std::string TMainForm::StatusText() const { return StatusBar->currentMessage().toStdString(); }

void TMainForm::ClearPicture() {
  Image->Clear();
  FitToPicture();
}

void TMainForm::ShowPicture(const Picture& picture) {
  Image->ShowPicture(picture);
  FitToPicture();
}

void TMainForm::SetZoom(int zoom) {
  Image->SetZoom(zoom);
  FitToPicture();
}

void TMainForm::FitToPicture() {
  const QSize area = Image->ShownSize();
  if (Image->size() == area) return;
  // The layout below the picture, as drawn for 240 x 128, moved down by what
  // a larger screen or the zoom adds.
  const int below = area.height() - kPictureHeight;
  Image->setGeometry(0, 0, area.width(), area.height());
  SaveBtn->move(5, 136 + below);
  CancelBtn->move(87, 136 + below);
  ComboBox->move(168, 136 + below);
  StatusBar->setGeometry(0, 164 + below, area.width(), 19);
  ClientArea->setFixedSize(area.width(), 183 + below);
  // The window takes its new size now, not at the next turn of the event loop.
  layout()->invalidate();
  layout()->activate();
}

void TMainForm::RepaintNow() {
  repaint();
  Image->ShowChanges();
}

void TMainForm::SetPixel(int x, int y, uint32_t colour) { Image->SetPixel(x, y, colour); }

void TMainForm::Pause(int milliseconds) {
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void TMainForm::TimerOn() { Timer->start(); }

void TMainForm::TimerOff() { Timer->stop(); }

}  // namespace lumigrab
