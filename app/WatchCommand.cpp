#include "app/WatchCommand.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/RecordCommand.h"
#include "app/ScreenRequestCommand.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

const std::string kLiveLabel = "Live view";
// Requests failed one after another that end the view.
constexpr int kFailuresEndingTheView = 3;

}  // namespace

WatchCommand::WatchCommand(TMainForm& form, ScreenRequestCommand& request)
    : QObject(&form),
      form_(form),
      request_(request),
      action_(new QAction(QStringLiteral("Live view"), form.Image)) {
  action_->setObjectName(QStringLiteral("liveView"));
  action_->setCheckable(true);
  action_->setShortcut(QKeySequence(Qt::Key_F6));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this](bool checked) {
    if (checked) {
      Start();
    } else {
      Stop();
    }
  });
  form.Image->addAction(action_);
  // Told before the recording is, so a recording's count is the text left shown.
  request_.OnEnd([this](const RequestEnd& end) { RequestEnded(end); });
  // Another port is another calculator, or none: the view stops rather than
  // carry on over a link the user did not ask to watch.
  connect(form.ComboBox, &QComboBox::activated, this, [this] { Stop(); });
}

void WatchCommand::Start() {
  if (watching_) return;
  watching_ = true;
  failures_ = 0;
  asking_ = form_.Model;
  rate_.Start(FrameRate::Clock::now());
  action_->setChecked(true);
  form_.SetStatusText(CountText());
  // An F5 request under way is the link's until it ends; the view goes on from there.
  if (!request_.Running()) Continue();
}

void WatchCommand::Stop() {
  // The count, the view's or a recording's, means nothing once it stops; a
  // failure's reason or another port's state stays.
  const std::string shown = form_.StatusText();
  const bool counting =
      watching_ && (shown.starts_with(kLiveLabel + ":") || shown.starts_with(kRecordingLabel + ":"));
  End();
  request_.StopLive();
  if (counting) form_.ShowRestingStatus();
}

void WatchCommand::Failed() {
  // Its reason is in the status bar. One that failed on a busy machine is
  // asked again once the calculator, still in the middle of it, has given up
  // (as after a failed transfer); a calculator that fails again and again
  // ends the view rather than keep the link busy with waits.
  if (++failures_ >= kFailuresEndingTheView) return End();
  QTimer::singleShot(kResultPauseMs, this, [this] { Continue(); });
}

void WatchCommand::End() {
  watching_ = false;
  action_->setChecked(false);
}

std::string WatchCommand::CountText() const { return rate_.Text(kLiveLabel, FrameRate::Clock::now()); }

void WatchCommand::Continue() {
  if (queued_) return;
  queued_ = true;
  // From the event loop, so a click or key that came with the frame is taken first.
  QTimer::singleShot(0, this, [this] {
    queued_ = false;
    RequestOnce();
  });
}

void WatchCommand::RequestOnce() {
  if (!watching_ || request_.Running()) return;  // a running one tells its end
  request_.RequestLive(asking_);
}

void WatchCommand::RequestEnded(const RequestEnd& end) {
  if (!watching_) return;
  // F5's own request, or one cut off with the view still wanted (the window
  // stayed open): the view goes on.
  if (!end.live || end.cutOff) return Continue();
  if (!end.arrived) return Failed();
  // A screen of the requests that go on by themselves, the next one
  // already under way.
  failures_ = 0;
  rate_.Add();
  form_.SetStatusText(CountText());
  if (!request_.Running()) Continue();
}

}  // namespace lumigrab
