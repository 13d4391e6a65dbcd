// Shared ground for the window tests: a settings folder of the test's own, a
// link with nothing behind it unless a test gives one, errors recorded
// instead of shown, and a way to answer a modal dialog as soon as it opens.
#pragma once

#include <functional>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/MainForm.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"
#include "tests/support/TestPictures.h"

namespace lumigrab {

// How long a window test waits for an event before it counts as never
// coming: far beyond any stall of a busy machine, not a measure of speed.
inline constexpr int kEventLimitMs = 120000;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configDir.isValid());
    ASSERT_TRUE(saveDir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configDir.path()));
  }

  QString SettingsPath() const { return configDir.filePath(QStringLiteral("Lumigrab.ini")); }

  void WriteSettings(const QByteArray& text) {
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // LPT1 and LPT2 on the handshake link on the test's registers, which
  // outlive it.
  static std::unique_ptr<PortEntries> LinkOn(Registers& registers) {
    return std::make_unique<PortEntries>(std::make_unique<HandshakeLink>(registers));
  }
  // The one entry of a link that is no parallel port, named as it names itself.
  static std::unique_ptr<PortEntries> EntryOf(std::unique_ptr<Link> link) {
    return std::make_unique<PortEntries>(std::string(), std::move(link));
  }

  // A shown window on link whose errors land in `errors`.
  std::unique_ptr<TMainForm> MakeForm(std::unique_ptr<Link> link = std::make_unique<SilentLink>()) {
    return MakeForm(EntryOf(std::move(link)));
  }
  std::unique_ptr<TMainForm> MakeForm(std::unique_ptr<PortEntries> entries) {
    auto form = std::make_unique<TMainForm>(std::move(entries));
    form->ShowError = [this](const QString& message) { errors << message; };
    form->show();
    return form;
  }

  // Collects form's status texts in `statuses` from now on.
  void RecordStatuses(TMainForm& form) {
    QObject::connect(form.StatusBar, &QStatusBar::messageChanged,
                     [this](const QString& text) { statuses << text; });
  }

  // A shown, active window whose status texts are collected in `statuses`.
  std::unique_ptr<TMainForm> ActiveFormRecordingStatuses(
      std::unique_ptr<Link> link = std::make_unique<SilentLink>()) {
    return ActiveFormRecordingStatuses(EntryOf(std::move(link)));
  }
  std::unique_ptr<TMainForm> ActiveFormRecordingStatuses(std::unique_ptr<PortEntries> entries) {
    auto form = MakeForm(std::move(entries));
    RecordStatuses(*form);
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  // A shown, active window holding every grey, so a copy or a drag has
  // something to show.
  std::unique_ptr<TMainForm> ActiveFormShowingAllGreys() {
    auto form = MakeForm();
    const Picture picture = AllGreys();
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) form->SetPixel(x, y, picture.At(x, y));
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    return form;
  }

  // Waits for the screen request under way on form to end: the window's
  // timer is off exactly while one runs.
  static void AwaitRequest(TMainForm& form) {
    EXPECT_TRUE(QTest::qWaitFor([&form] { return form.Timer->isActive(); }, kEventLimitMs))
        << "the request never ended";
  }
  // F5 on form, and the request it starts, to its end.
  static void GetScreen(TMainForm& form) {
    QTest::keyClick(&form, Qt::Key_F5);
    AwaitRequest(form);
  }
  // A tool tip as one line: its wrapping undone.
  static QString OneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

  QTemporaryDir configDir;
  QTemporaryDir saveDir;
  QStringList errors;
  QStringList statuses;
};

// Calls `answer` once, from the event loop, as soon as `find` returns a
// visible widget: the way a test acts on a modal dialog that blocks the code
// which opened it. Each instance polls with its own timer, so one can answer a
// dialog that opens while another instance's answer is still running.
class WhenShown {
 public:
  WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> answer)
      : find_(std::move(find)), answer_(std::move(answer)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* widget = find_();
      if (widget == nullptr || !widget->isVisible()) return;
      timer_.stop();
      answered_ = true;
      answer_(widget);
    });
    timer_.start();
  }

  bool Answered() const { return answered_; }

 private:
  std::function<QWidget*()> find_;
  std::function<void(QWidget*)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

}  // namespace lumigrab
