// Recording the screen from the window: "Record..." in the picture's context
// menu asks for a GIF name, then every picture that arrives whole, received
// or requested, becomes a frame until "Stop recording", the window closes or
// a write fails. The action is checked exactly while recording; each
// requested frame shows the count ("Recording: 12 frames, 3.1 per second").
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "app/FrameRate.h"
#include "image/GifRecorder.h"

class QAction;
class QFileDialog;

namespace lumigrab {

struct RequestEnd;
class ScreenRequestCommand;
class TMainForm;

inline const std::string kRecordingLabel = "Recording";

class RecordCommand : public QObject {
 public:
  // Lives as a child of form, whose picture and status bar must exist; the
  // screens request brings are its frames too.
  RecordCommand(TMainForm& form, ScreenRequestCommand& request);
  ~RecordCommand() override;

  // What the menu entry does: asks for a name and starts, or stops.
  void RecordOrStop();
  // Starts recording into path; a file that cannot be written is reported
  // through the window's ShowError.
  void Start(const QString& path);
  // Ends the file; a failure to write its end is reported.
  void Stop();

  bool Recording() const { return recorder_ != nullptr; }
  QAction* Action() const { return action_; }
  // Nothing until "Record..." first asks for a name.
  QFileDialog* Dialog() const { return dialog_; }

 private:
  // A status text has been shown; one that ends with "Done" means a whole
  // picture is in the window.
  void StatusShown(const QString& text);
  void RequestEnded(const RequestEnd& end);
  // The picture the window shows becomes a frame; false when the file took
  // no more (the recording is then over).
  bool AddShownPicture();
  void ShowMenuText();
  // Reports from the event loop: the failure may be found in the middle of a
  // reception cycle, which a message box must not interrupt.
  void ReportLater(const std::string& error);

  TMainForm& form_;
  QAction* action_;
  QFileDialog* dialog_ = nullptr;
  std::unique_ptr<GifRecorder> recorder_;
  FrameRate rate_;
  bool toldQuantised_ = false;  // said once that this recording's colours were reduced
  bool toldQuantisedNow_ = false;  // said so for the frame just added
};

}  // namespace lumigrab
