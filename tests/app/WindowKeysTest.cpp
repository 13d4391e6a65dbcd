// The window's keys: Ctrl+C copies the picture whichever control has the
// focus, Ctrl+S is "Save...", Enter and keypad Enter press the focused
// button and nothing else; none of them changes what the window shows.
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "app/Image.h"
#include "tests/support/BmpReadBack.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// Each test takes an active window already showing a picture, sends one key to a control that
// holds the focus, and reads the effect from the clipboard, a saved file, the save dialog or the
// window's visibility. A test that may open the dialog sets up its WhenShown before the key,
// because the dialog runs inside the key click and the lines after it wait until it is answered.
class WindowKeysTest : public WindowTest {
 protected:
  // Presses key on the control that has the focus, as a keyboard would.
  static void Press(QWidget* focused, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    focused->setFocus();
    // Qt reports a focus widget only while the window is active, so the window has to be activated
    // first. A failure here returns from Press alone: the key is not sent, but the calling test
    // carries on.
    ASSERT_EQ(QApplication::focusWidget(), focused);
    QTest::keyClick(focused, key, modifiers);
  }
};

TEST_F(WindowKeysTest, CtrlCCopiesThePictureFromAnyControl) {
  const auto form = ActiveFormShowingAllGreys();
  const Picture shown = form->Image->ToPicture();
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (QWidget* focused : {static_cast<QWidget*>(form->SaveBtn),
                           static_cast<QWidget*>(form->CancelBtn),
                           static_cast<QWidget*>(form->ComboBox)}) {
    const char* name = focused->metaObject()->className();
    // Overwrites the picture copied in the previous round, which would otherwise satisfy the
    // checks even if this control swallowed the key.
    clipboard->setText(QStringLiteral("not a picture"));
    Press(focused, Qt::Key_C, Qt::ControlModifier);

    ASSERT_TRUE(clipboard->mimeData()->hasImage()) << name;
    const QImage copied = clipboard->image().convertToFormat(QImage::Format_RGB32);
    // Stops the test on a wrong size, so the loop below never reads a pixel outside the copied
    // image.
    ASSERT_EQ(copied.size(), QSize(kPictureWidth, kPictureHeight)) << name;
    Picture pixels;
    // Format_RGB32 reads back with 0xFF in the top byte, so white comes out as 0xFFFFFFFF; the
    // mask leaves 0xFFFFFF, the form a Picture holds.
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) pixels.At(x, y) = copied.pixel(x, y) & 0xFFFFFF;
    EXPECT_EQ(pixels, shown) << name;
  }
  EXPECT_EQ(form->Image->ToPicture(), shown);
  EXPECT_EQ(form->StatusText(), kWaitingText);
  EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowKeysTest, CtrlSSavesAsSaveDoes) {
  const auto form = ActiveFormShowingAllGreys();
  QString title;
  // The dialog is looked up through a function because the pointer can still be null before the
  // command is used.
  WhenShown answer([&form] { return form->SaveDialog; },
                   [&](QWidget* widget) {
                     auto* dialog = static_cast<QFileDialog*>(widget);
                     title = dialog->windowTitle();
                     dialog->setDirectory(saveDir.path());
                     dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                         ->setText(QStringLiteral("keyed.bmp"));
                     // QFileDialog makes accept() protected while QDialog has it public; the call
                     // is virtual, so the file dialog's own handling still runs.
                     static_cast<QDialog*>(dialog)->accept();
                   });
  Press(form->CancelBtn, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(title, "Save Screenshot");
  QFile saved(saveDir.filePath(QStringLiteral("keyed.bmp")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_EQ(DecodeBmp({bytes.begin(), bytes.end()}), form->Image->ToPicture());
  EXPECT_TRUE(form->isVisible()) << "the focused Close button was not pressed";
}

TEST_F(WindowKeysTest, EnterPressesTheFocusedButtonOnly) {
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Whether the key must act as a click; the keypad modifier alone does not prevent it, Ctrl or
    // Shift does.
    bool pressed;
  } keys[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
      {"Shift+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, false},
      {"Space is Qt's own press", Qt::Key_Space, Qt::NoModifier, true},
      {"a letter", Qt::Key_A, Qt::NoModifier, false},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    {
      // "Save..." opens its dialog; dismissing it saves nothing.
      const auto form = ActiveFormShowingAllGreys();
      WhenShown cancel([&form] { return form->SaveDialog; },
                       [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
      Press(form->SaveBtn, k.key, k.modifiers);
      EXPECT_EQ(cancel.Answered(), k.pressed);
      EXPECT_TRUE(form->isVisible());
    }
    {
      // "Close" closes the window.
      const auto form = ActiveFormShowingAllGreys();
      Press(form->CancelBtn, k.key, k.modifiers);
      // Closing only hides the window here; the form object lives to the end of the block, so it
      // can still be asked.
      EXPECT_EQ(form->isVisible(), !k.pressed);
      // No save dialog was asked for, so none was made or shown.
      EXPECT_TRUE(form->SaveDialog == nullptr || !form->SaveDialog->isVisible());
    }
  }
}

TEST_F(WindowKeysTest, EnterOnThePortListPressesNoButton) {
  const auto form = ActiveFormShowingAllGreys();
  // One watcher spans both keys, so a dialog opened by either is dismissed instead of blocking the
  // loop.
  WhenShown cancel([&form] { return form->SaveDialog; },
                   [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    form->ComboBox->setFocus();
    QTest::keyClick(form->ComboBox, key);
    // Closes the list in case the key opened it, so that the next key starts from a closed one.
    form->ComboBox->hidePopup();
  }
  // A press would have run the dialog inside keyClick, where `cancel` answers it.
  EXPECT_FALSE(cancel.Answered());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->ComboBox->currentIndex(), 0);
}

}  // namespace

}  // namespace lumigrab
