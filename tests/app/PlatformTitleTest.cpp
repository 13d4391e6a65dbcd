// The window titles as the X11 desktop shows them, set up as the program sets
// itself up: Qt may decorate a title on the way to the window system, which a
// test on the offscreen platform cannot see. Runs its own Xvfb.
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/ApplicationSetup.h"
#include "app/ErrorDisplay.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

QString gDisplay;       // the virtual display, once it runs
std::string gNoDisplay;  // why there is none

// The title the window system holds for widget's window, as xprop reads it;
// waits a while for a window just shown to get one, or, given `expected`,
// for the title to become that.
std::string XTitle(QWidget* widget, const std::string& expected = {}) {
  const QString id = QString::number(widget->windowHandle()->winId());
  std::string last = "(no title)";
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 20000) {
    QTest::qWait(50);  // lets Qt hand the title to the server
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-display", gDisplay, "-id", id, "_NET_WM_NAME"});
    if (!xprop.waitForFinished(10000)) continue;
    const auto match = QRegularExpression(QStringLiteral("= \"(.*)\""))
                           .match(QString::fromUtf8(xprop.readAllStandardOutput()));
    if (!match.hasMatch()) continue;
    last = match.captured(1).toStdString();
    if (expected.empty() || last == expected) return last;
  }
  return last;
}

class PlatformTitleTest : public WindowTest {
 protected:
  void SetUp() override {
    if (gDisplay.isEmpty()) GTEST_SKIP() << gNoDisplay;
    WindowTest::SetUp();
  }
};

TEST_F(PlatformTitleTest, EveryWindowShowsItsOwnTitleOnly) {
  RecordingRegisters ports;
  const auto form = MakeForm(LinkOn(ports));
  EXPECT_EQ(XTitle(form.get()), "Lumigrab");
  // A USB entry's name, and its dash, reach the desktop whole.
  form->ComboBox->addItem(QStringLiteral("TI-84 Plus CE (USB)"));
  form->ComboBox->setCurrentIndex(2);
  EXPECT_EQ(XTitle(form.get(), "Lumigrab \u2014 TI-84 Plus CE (USB)"), "Lumigrab \u2014 TI-84 Plus CE (USB)");
  form->ComboBox->setCurrentIndex(0);
  EXPECT_EQ(XTitle(form.get(), "Lumigrab"), "Lumigrab");

  // Saving over an existing file: the dialog and then its question.
  {
    QFile old(saveDir.filePath("old.bmp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  std::string dialogTitle, questionTitle;
  WhenShown question([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                     [&](QWidget* widget) {
                       questionTitle = XTitle(widget);
                       static_cast<QMessageBox*>(widget)->button(QMessageBox::Yes)->click();
                     });
  WhenShown shown([&form] { return form->SaveDialog; }, [&](QWidget*) {
    QFileDialog* dialog = form->SaveDialog;
    dialogTitle = XTitle(dialog);
    dialog->setDirectory(saveDir.path());
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("old.bmp");
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(form->SaveBtn, Qt::LeftButton);
  ASSERT_TRUE(shown.Answered());
  ASSERT_TRUE(question.Answered());
  EXPECT_EQ(dialogTitle, "Save Screenshot");
  EXPECT_EQ(questionTitle, "Save Screenshot");
  EXPECT_TRUE(errors.isEmpty());

  // The standard error display is captioned with the application title.
  std::string errorTitle;
  WhenShown box([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                [&](QWidget* widget) {
                  errorTitle = XTitle(widget);
                  static_cast<QMessageBox*>(widget)->button(QMessageBox::Ok)->click();
                });
  ShowStandardError(form.get(), QStringLiteral("Stream write error"));
  ASSERT_TRUE(box.Answered());
  EXPECT_EQ(errorTitle, "Lumigrab");
}

}  // namespace

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char** argv) {
  VirtualDisplay xvfb;
  const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  bool listOnly = false;
  for (int i = 1; i < argc; ++i) listOnly = listOnly || std::string(argv[i]) == "--gtest_list_tests";
  if (listOnly) {
    gNoDisplay = "only listing the tests";
  } else if (server.isEmpty()) {
    gNoDisplay = "Xvfb is not installed";
  } else if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
    gNoDisplay = "xprop (x11-utils) is not installed";
  } else {
    gDisplay = QString::fromStdString(xvfb.Start(server.toStdString()));
    if (gDisplay.isEmpty()) gNoDisplay = "Xvfb did not start";
  }
  // Without a display the tests skip, but the application still needs a platform.
  qputenv("QT_QPA_PLATFORM", gDisplay.isEmpty() ? "offscreen" : "xcb");
  if (!gDisplay.isEmpty()) qputenv("DISPLAY", gDisplay.toLocal8Bit());
  QApplication app(argc, argv);
  SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
