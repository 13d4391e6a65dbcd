// "Save...": the dialog, the name used exactly as typed, and the file written
// from what the window shows, including a picture received from the
// calculator model through the window's own timer.
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "app/Image.h"
#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/Bmp.h"
#include "image/Png.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

std::vector<uint8_t> ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

QLineEdit* NameEdit(QFileDialog& dialog) {
  return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

class SaveTest : public WindowTest {
 protected:
  // Clicks "Save..." and, once the dialog is open, hands it to `answer`.
  void ClickSave(TMainForm& form, const std::function<void(QFileDialog&)>& answer) {
    WhenShown shown([&form] { return form.SaveDialog; },
                    [&answer](QWidget* widget) { answer(*static_cast<QFileDialog*>(widget)); });
    QTest::mouseClick(form.SaveBtn, Qt::LeftButton);
    ASSERT_TRUE(shown.Answered());
    EXPECT_FALSE(form.SaveDialog->isVisible());
  }

  // Types `name` in the save folder and confirms, as a user would.
  std::function<void(QFileDialog&)> Type(const QString& name) {
    return [this, name](QFileDialog& dialog) {
      dialog.setDirectory(saveDir.path());
      NameEdit(dialog)->setText(name);
      static_cast<QDialog&>(dialog).accept();  // the dialog's Save button
    };
  }

  QStringList SavedFiles() const { return QDir(saveDir.path()).entryList(QDir::Files); }
};

TEST_F(SaveTest, SaveBeforeAnyPictureWritesAWhiteBmp) {
  const auto form = MakeForm();
  ClickSave(*form, [this](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Save Screenshot");
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Bitmap File (*.bmp)", "PNG Image (*.png)"}));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog.defaultSuffix(), "");
    EXPECT_EQ(NameEdit(dialog)->text(), "") << "nothing to offer the first time";
    Type("white.bmp")(dialog);
  });
  const std::vector<uint8_t> saved = ReadAll(saveDir.filePath("white.bmp"));
  EXPECT_EQ(saved.size(), kBmpFileSize);
  EXPECT_EQ(saved, EncodeBmp(Picture()));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SaveTest, CancelWritesNothingAndIsForgotten) {
  const auto form = MakeForm();
  ClickSave(*form, [this](QFileDialog& dialog) {
    dialog.setDirectory(saveDir.path());
    NameEdit(dialog)->setText("never.bmp");
    dialog.reject();
  });
  EXPECT_TRUE(SavedFiles().isEmpty());
  EXPECT_TRUE(errors.isEmpty());
  // Nothing has been saved yet, so the dialog opens empty again.
  QString offered = "(not opened)";
  ClickSave(*form, [&](QFileDialog& dialog) {
    offered = NameEdit(dialog)->text();
    dialog.reject();
  });
  EXPECT_EQ(offered, "");
}

// Qt's file dialog keeps its state (the folder last visited, among others)
// in QtProject.conf in the config folder when it goes. A window whose
// dialogs were never opened writes no such file; one whose save dialog was
// opened keeps that state, as the user expects of the next start.
TEST_F(SaveTest, OnlyADialogThatWasOpenedLeavesQtsFileBehind) {
  const QString qtFile = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  QFile::remove(qtFile);
  MakeForm()->close();  // made, shown, closed and gone, with no dialog
  EXPECT_FALSE(QFile::exists(qtFile)) << qtFile.toStdString();

  {
    const auto form = MakeForm();
    ClickSave(*form, [](QFileDialog& dialog) { dialog.reject(); });
    form->close();
  }
  EXPECT_TRUE(QFile::exists(qtFile)) << qtFile.toStdString();
  QFile::remove(qtFile);
}

TEST_F(SaveTest, NameWithoutExtensionIsKept) {
  const auto form = MakeForm();
  ClickSave(*form, Type("screen"));
  EXPECT_EQ(SavedFiles(), QStringList{"screen"});
  EXPECT_EQ(ReadAll(saveDir.filePath("screen")), EncodeBmp(Picture()));
}

// The name typed decides the format, whichever filter is chosen, and is
// used exactly: no suffix is added for the PNG filter either.
TEST_F(SaveTest, ANameEndingInPngIsWrittenAsPngAndEveryOtherAsBmp) {
  const Picture picture = AllGreys();
  const struct {
    const char* name;
    const char* filter;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"shot.png", "PNG Image (*.png)", EncodePng(picture)},
      {"SHOT.PNG", "Bitmap File (*.bmp)", EncodePng(picture)},
      {"shot", "PNG Image (*.png)", EncodeBmp(picture)},
      {"shot.bmp", "PNG Image (*.png)", EncodeBmp(picture)},
      {"shot.png.bmp", "Bitmap File (*.bmp)", EncodeBmp(picture)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto form = MakeForm();
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) form->SetPixel(x, y, picture.At(x, y));
    ClickSave(*form, [&](QFileDialog& dialog) {
      dialog.selectNameFilter(c.filter);
      Type(c.name)(dialog);
    });
    EXPECT_EQ(SavedFiles(), QStringList{c.name});
    EXPECT_EQ(ReadAll(saveDir.filePath(c.name)), c.bytes);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    QFile::remove(saveDir.filePath(c.name));
  }
}

TEST_F(SaveTest, LaterSavesOfferTheLastSavedName) {
  const auto form = MakeForm();
  ClickSave(*form, Type("first.bmp"));
  // A name typed into a cancelled dialog is not a saved one.
  for (const char* typedThenCancelled : {"other.bmp", ""}) {
    QString offeredName, offeredFolder;
    ClickSave(*form, [&](QFileDialog& dialog) {
      offeredName = NameEdit(dialog)->text();
      offeredFolder = dialog.directory().absolutePath();
      NameEdit(dialog)->setText(typedThenCancelled);
      dialog.reject();
    });
    EXPECT_EQ(offeredName, "first.bmp");
    EXPECT_EQ(offeredFolder, QDir(saveDir.path()).absolutePath());
  }
  EXPECT_EQ(SavedFiles(), QStringList{"first.bmp"});
}

TEST_F(SaveTest, ReplacingAFileAsksFirst) {
  const QString path = saveDir.filePath("old.bmp");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(200000, 'x'));  // longer than a BMP: nothing of it may remain
  }
  const auto form = MakeForm();
  QString question;
  WhenShown confirm([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                    [&](QWidget* widget) {
                      auto* box = static_cast<QMessageBox*>(widget);
                      question = box->text();
                      box->button(QMessageBox::Yes)->click();
                    });
  ClickSave(*form, Type("old.bmp"));
  EXPECT_TRUE(confirm.Answered());
  EXPECT_TRUE(question.contains("old.bmp")) << question.toStdString();
  EXPECT_EQ(ReadAll(path), EncodeBmp(Picture()));
}

TEST_F(SaveTest, FileThatCannotBeCreatedIsReported) {
  // The dialog takes the name (its folder is there, and nothing exists under
  // it yet), but the link leads into a folder that does not exist.
  const QString name = saveDir.filePath("shot.bmp");
  ASSERT_TRUE(QFile::link(saveDir.filePath("missing/shot.bmp"), name));
  const auto form = MakeForm();
  ClickSave(*form, Type("shot.bmp"));
  EXPECT_EQ(errors, QStringList{"Cannot create file " + name});
  EXPECT_EQ(form->Image->ToPicture(), Picture());
}

// The chosen name's folder must exist: the dialog itself refuses a name in a
// missing folder (or under a file), says so, and stays open to have it put right.
TEST_F(SaveTest, NameOutsideAnExistingFolderIsRefusedInsideTheDialog) {
  {
    QFile plain(saveDir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  }
  for (const char* typed : {"nodir/x.bmp", "plain/x.bmp", "nodir/deeper/x.bmp"}) {
    SCOPED_TRACE(typed);
    const auto form = MakeForm();
    QString warningTitle, warning;
    bool stayedOpen = false;
    ClickSave(*form, [&](QFileDialog& dialog) {
      WhenShown box([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                    [&](QWidget* widget) {
                      auto* message = static_cast<QMessageBox*>(widget);
                      warningTitle = message->windowTitle();
                      warning = message->text();
                      message->button(QMessageBox::Ok)->click();
                    });
      dialog.setDirectory(saveDir.path());
      NameEdit(dialog)->setText(typed);
      static_cast<QDialog&>(dialog).accept();  // the dialog's Save button
      stayedOpen = dialog.isVisible() && box.Answered();
      dialog.reject();  // the user gives up
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(warningTitle, "Save Screenshot");
    EXPECT_TRUE(warning.contains(QFileInfo(saveDir.filePath(typed)).absolutePath()))
        << warning.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    EXPECT_EQ(SavedFiles(), QStringList{"plain"});
    EXPECT_FALSE(QFileInfo::exists(saveDir.filePath("nodir")));

    // The refused name is not offered again.
    QString offered = "(not opened)";
    ClickSave(*form, [&](QFileDialog& dialog) {
      offered = NameEdit(dialog)->text();
      dialog.reject();
    });
    EXPECT_EQ(offered, "");
  }
}

TEST_F(SaveTest, PictureFromTheCalculatorIsShownAndSaved) {
  ModelRegisters model;
  const auto form = MakeForm(LinkOn(model));  // LPT1: the model answers behind both pairs
  const DemoPicture sample = SampleScreens().at(2);
  model.Calculator().Send(EncodeTransfer(sample.picture, sample.layerCount));

  // The window's own timer runs the cycle; it ends with the waiting text
  // after the result has been shown.
  const Picture expected = NearestGreys(sample.picture, sample.layerCount);
  QElapsedTimer clock;
  clock.start();
  while ((model.Calculator().Busy() || form->Image->ToPicture() != expected ||
          form->StatusText() != kWaitingText) &&
         clock.elapsed() < 60000)
    QTest::qWait(20);
  ASSERT_EQ(form->Image->ToPicture(), expected);
  EXPECT_EQ(form->StatusText(), kWaitingText);

  ClickSave(*form, Type("received.bmp"));
  const std::optional<Picture> saved = DecodeBmp(ReadAll(saveDir.filePath("received.bmp")));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, expected);
}

}  // namespace

}  // namespace lumigrab
