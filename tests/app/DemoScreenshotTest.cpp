// The real program in demo mode on a virtual X display: it must show its
// window and, within a few seconds, a received picture. The window is saved
// as demo-window.png in the build folder for a person to look at.

#include <string>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/VirtualDisplay.h"

namespace lumigrab {

namespace {

// The window id of the top-level window titled "Lumigrab", or 0.
WId FindWindow(const QString& display) {
  QProcess info;
  info.start(QStringLiteral("xwininfo"), {"-display", display, "-name", "Lumigrab"});
  if (!info.waitForFinished(10000) || info.exitCode() != 0) return 0;
  const auto match = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-fA-F]+)"))
                         .match(QString::fromLocal8Bit(info.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1).toULongLong(nullptr, 16) : 0;
}

// A received picture: white where nothing was painted, and something painted.
// The waiting window shows all white; a window not painted yet shows no white
// at all (the server's black background), so neither passes for a picture.
bool ShowsAPicture(const QImage& pictureArea) {
  bool white = false, painted = false;
  for (int y = 0; y < pictureArea.height(); ++y)
    for (int x = 0; x < pictureArea.width(); ++x)
      ((pictureArea.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? white : painted) = true;
  return white && painted;
}

TEST(DemoScreenshotTest, WindowShowsAReceivedPicture) {
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (server.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
      << "xwininfo (x11-utils) is needed to find the window";

  VirtualDisplay xvfb;
  const QString display = QString::fromStdString(xvfb.Start(server.toStdString()));
  ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";

  // This test's own connection to the display, to take the screenshots.
  qputenv("DISPLAY", display.toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "app_screenshot_test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);

  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", display);
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("XDG_CONFIG_HOME", config.path());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(LUMIGRAB_EXE), {"--demo"});
  ASSERT_TRUE(program.waitForStarted(30000));

  // Generous deadlines: the first picture comes after about two seconds, but
  // the machine may be busy with other tests.
  QElapsedTimer clock;
  clock.start();
  bool windowSeen = false;
  QImage shot;
  bool pictureShown = false;
  while (clock.elapsed() < 90000 && program.state() == QProcess::Running) {
    QTest::qWait(200);
    // Looked up each time: a window found before it is mapped cannot be grabbed yet.
    const WId window = FindWindow(display);
    if (window == 0) continue;
    windowSeen = true;
    shot = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    // The client area, the picture at its top, lies below the menu bar.
    if (shot.width() >= 240 && shot.height() >= 183 &&
        ShowsAPicture(shot.copy(0, shot.height() - 183, 240, 128))) {
      pictureShown = true;
      break;
    }
  }
  const bool stillRunning = program.state() == QProcess::Running;
  program.terminate();
  program.waitForFinished(10000);

  ASSERT_TRUE(stillRunning) << "the program ended early, exit code " << program.exitCode();
  ASSERT_TRUE(windowSeen) << "no window titled Lumigrab appeared in " << clock.elapsed() << " ms";
  EXPECT_EQ(shot.width(), 240);
  EXPECT_GT(shot.height(), 183) << "a menu bar above the 240 x 183 client area";
  const QString png = QStringLiteral(LUMIGRAB_SCREENSHOT_DIR "/demo-window.png");
  EXPECT_TRUE(shot.save(png)) << png.toStdString();
  EXPECT_TRUE(pictureShown) << "no picture appeared in the picture area in " << clock.elapsed()
                            << " ms; the last screenshot is " << png.toStdString();
}

}  // namespace

}  // namespace lumigrab
