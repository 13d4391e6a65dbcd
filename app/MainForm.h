// The program's one window: it shows the picture and the status, offers the
// port list and the save command, drives the reception cycle from its timer,
// and is the picture view that cycle paints through.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "exchange/choice/ScreenSession.h"
#include "chooser/PortEntries.h"
#include "app/StatusLine.h"
#include "link/Link.h"
#include "protocol/Calculators.h"
#include "transfer/PictureView.h"

class QCloseEvent;
class QComboBox;
class QFileDialog;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;

namespace lumigrab {

class HistoryWindow;
class PictureHistory;
class PicturesFolderSave;
class PortList;
class PresenterCommand;
class RecordCommand;
class ScreenRequestCommand;
class TImage;
class WatchCommand;
class ZoomCommand;

class TMainForm : public QWidget, public PictureView {
 public:
  // Builds the components and runs FormCreate on the port list's entries,
  // which the window keeps for as long as it lives; the timer runs from here on.
  explicit TMainForm(std::unique_ptr<PortEntries> entries, QWidget* parent = nullptr);
  // Cuts off a request still running before the link behind it goes.
  ~TMainForm() override;

  // Components, all owned by the window. The menu bar sits above the client
  // area, which holds the others and is 240 x 183 at 1x for a TI-92's
  // picture, so the controls keep their places whatever the menus hold.
  QMenuBar* MenuBar;
  QWidget* ClientArea;
  TImage* Image;
  QPushButton* SaveBtn;
  QPushButton* CancelBtn;
  QComboBox* ComboBox;
  StatusLine* StatusBar;
  QTimer* Timer;
  // Made when "Save..." is first clicked, not before: Qt's file dialog keeps
  // its state in QtProject.conf in the user's config folder when it goes, so
  // a window whose dialog was never wanted leaves no such file behind.
  QFileDialog* SaveDialog = nullptr;
  // The session's pictures (cleared when the window closes) and "Save to Pictures".
  PictureHistory* History = nullptr;
  PicturesFolderSave* PicturesSave = nullptr;

  // How failures reach the user; the standard error display unless replaced
  // (tests put a recorder here).
  std::function<void(const QString&)> ShowError;

  // The calculator every screen request of the window addresses (--model);
  // auto asks each address in turn.
  CalculatorModel Model = CalculatorModel::kAuto;

  // What the port list's chosen entry stands behind; every transfer and
  // screen request of the window goes over it.
  Link& CalculatorLink();
  // Its screen requests, with the model auto asks first.
  ScreenSession& CalculatorSession();
  // Why the chosen entry cannot be reached ("No access to LPT1: ..."); empty
  // when it can.
  std::string NoAccessText();
  // Why the chosen entry's link went away, by the entry's name; empty while it works.
  std::string LostStatus();

  // Lists the SilverLink and the calculators on USB after LPT1 and LPT2, as
  // they are plugged in and pulled out, and chooses one by itself where the
  // LPT entry cannot be used or the settings remember it (app/PortList.h).
  // For the window started without a link option. Empty when watching, else
  // why not.
  std::string WatchUsb();

  // Draws each pixel of the picture as a block of zoom x zoom (1 to 4), the
  // window grown to hold it and the controls below moved down with it.
  void SetZoom(int zoom);
  // Shows what the status bar says while nothing happens on the chosen
  // entry (app/RestingStatus.h), as found when the entry was opened.
  void ShowRestingStatus() { SetStatusText(restingText_); }

  // Handlers.
  void FormCreate();
  // Stores the port; when that fails the close is refused once and the window
  // stays. The next close tries again and closes whatever the outcome, so a
  // settings file that can never be written cannot keep the program running.
  void FormClose(QCloseEvent* event);
  void SaveBtnClick();
  void CancelBtnClick();
  void ComboBoxChange();
  void TimerTimer();

  // The picture view.
  void SetStatusText(const std::string& text) override;
  std::string StatusText() const override;
  void ClearPicture() override;
  void ShowPicture(const Picture& picture) override;
  void RepaintNow() override;
  void SetPixel(int x, int y, uint32_t colour) override;
  void Pause(int milliseconds) override;
  void TimerOn() override;
  void TimerOff() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateComponents();
  // The menu bar and the client area below it, the window sized to hold both.
  void MakeFrame();
  // SaveDialog, the first time it is needed.
  void MakeSaveDialog();
  // Opens what the chosen entry stands behind, the remembered calculator
  // asked first, and shows the outcome.
  void OpenChosenEntry();
  // After a port choice: the port's problem if it cannot be reached, else the waiting text.
  void ShowPortState();
  // Sizes the picture area to the picture (at least 240 x 128) times the
  // zoom, the controls below it and the window with it.
  void FitToPicture();
  // The title, menus, tool tips and views that find the commands by name,
  // once all of them exist.
  void AddChrome();

  PortList* ports_ = nullptr;
  // The name confirmed at the previous save; the dialog opens with it.
  QString lastSaveFileName_;
  // The last close was refused because the port could not be stored.
  bool closeRefused_ = false;
  // The calculator the settings named at the start, which the link asks first
  // on auto; the one that answered last is kept in its place on closing.
  CalculatorModel rememberedCalculator_ = CalculatorModel::kAuto;
  // The lost link's status last shown, until the link is back.
  std::string lostShown_;
  // Ended when the window closes.
  RecordCommand* record_ = nullptr;
  WatchCommand* watch_ = nullptr;
  // Written at close beside the port.
  ZoomCommand* zoom_ = nullptr;
  // Its full-screen view goes with the window.
  PresenterCommand* presenter_ = nullptr;
  // Cut off before the link behind the entry changes or the window closes.
  ScreenRequestCommand* request_ = nullptr;
  // The resting text of the chosen entry, as found when it was opened.
  std::string restingText_;
};

}  // namespace lumigrab
