// "Save to Pictures" and "History...": pictures saved at once into the
// user's Pictures folder under names that never replace a file, and the
// session's last pictures kept to be viewed, saved, copied and dragged again.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "app/Image.h"
#include "app/PictureHistory.h"
#include "app/PictureImage.h"
#include "app/PicturesFolderSave.h"
#include "image/Png.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

const QDateTime kNoon(QDate(2026, 12, 18), QTime(4, 28, 3));

std::vector<uint8_t> ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return {bytes.begin(), bytes.end()};
}

// Picture n of a session: a different one each time.
Picture Numbered(int n) {
  Picture picture;
  for (int x = 0; x < n % kPictureWidth; ++x) picture.At(x, n % kPictureHeight) = 0x000000;
  picture.At(0, 0) = static_cast<uint32_t>(n);
  return picture;
}

class PicturesAndHistoryTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The user's Pictures folder, as xdg-user-dirs names it.
    picturesDir = QDir(saveDir.path()).filePath(QStringLiteral("Bilder"));
    QFile dirs(configDir.filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(picturesDir) + "\"\n");
  }

  QString LumigrabDir() const { return QDir(picturesDir).filePath(QStringLiteral("Lumigrab")); }
  QStringList SavedPictures() const { return QDir(LumigrabDir()).entryList(QDir::Files, QDir::Name); }

  // A picture arriving whole, as the reception cycle shows it: painted, then "Done".
  static void Arrive(TMainForm& form, const Picture& picture) {
    form.ShowPicture(picture);
    form.SetStatusText("Recieving a 1 layer picture...");
    form.SetStatusText("Recieving a 1 layer picture..." + kDoneSuffix);
    form.SetStatusText(kWaitingText);
  }

  static void Trigger(TMainForm& form, const char* action) {
    QAction* found = form.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(found, nullptr) << action;
    found->trigger();
  }

  // Opens the history window and gives its list.
  static QListWidget* OpenHistory(TMainForm& form) {
    Trigger(form, "history");
    auto* list = form.findChild<QListWidget*>(QStringLiteral("historyList"));
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(list && list->isVisible());
    return list;
  }

  static void Click(TMainForm& form, const char* button) {
    auto* found = form.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(found, nullptr) << button;
    QTest::mouseClick(found, Qt::LeftButton);
  }

  QString picturesDir;
};

TEST_F(PicturesAndHistoryTest, TheActionsHaveTheirNamesTextsAndKeys) {
  const auto form = MakeForm();
  const struct {
    const char* name;
    const char* text;
    QKeySequence key;
    bool inContextMenu;
  } actions[] = {
      {"saveToPictures", "Save to Pictures", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), true},
      {"history", "History...", QKeySequence(Qt::CTRL | Qt::Key_H), false},
  };
  for (const auto& expected : actions) {
    SCOPED_TRACE(expected.name);
    QAction* action = form->findChild<QAction*>(QString::fromLatin1(expected.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), expected.text);
    EXPECT_EQ(action->shortcut(), expected.key);
    EXPECT_EQ(form->Image->actions().contains(action), expected.inContextMenu);
  }
}

TEST_F(PicturesAndHistoryTest, SaveToPicturesTwiceInOneSecondGivesTwoFiles) {
  const auto form = MakeForm();
  form->PicturesSave->Now = [] { return kNoon; };
  Arrive(*form, AllGreys());
  Trigger(*form, "saveToPictures");
  const QString first = QDir(LumigrabDir()).filePath(QStringLiteral("TI-92 2026-12-18 04-28-03.png"));
  EXPECT_EQ(form->StatusText(), ("Saved to " + first).toStdString());
  Arrive(*form, Numbered(7));
  Trigger(*form, "saveToPictures");
  const QString second = QDir(LumigrabDir()).filePath(QStringLiteral("TI-92 2026-12-18 04-28-03 (2).png"));
  EXPECT_EQ(form->StatusText(), ("Saved to " + second).toStdString());
  EXPECT_EQ(SavedPictures(), (QStringList{"TI-92 2026-12-18 04-28-03 (2).png", "TI-92 2026-12-18 04-28-03.png"}));
  // Each holds the picture shown when it was saved.
  EXPECT_EQ(ReadAll(first), EncodePng(AllGreys()));
  EXPECT_EQ(ReadAll(second), EncodePng(Numbered(7)));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PicturesAndHistoryTest, SaveToPicturesNeverReplacesAFileThatIsThere) {
  ASSERT_TRUE(QDir().mkpath(LumigrabDir()));
  const QString taken = QDir(LumigrabDir()).filePath(QStringLiteral("TI-92 2026-12-18 04-28-03.png"));
  QFile::link(QStringLiteral("elsewhere.png"), taken);  // even a link to nothing keeps its name
  const auto form = MakeForm();
  form->PicturesSave->Now = [] { return kNoon; };
  Arrive(*form, Numbered(5));
  Trigger(*form, "saveToPictures");
  EXPECT_TRUE(QFileInfo(taken).isSymLink());
  EXPECT_FALSE(QFile::exists(QDir(LumigrabDir()).filePath(QStringLiteral("elsewhere.png"))));
  EXPECT_EQ(ReadAll(QDir(LumigrabDir()).filePath(QStringLiteral("TI-92 2026-12-18 04-28-03 (2).png"))),
            EncodePng(Numbered(5)));
}

TEST_F(PicturesAndHistoryTest, AFolderThatCannotBeMadeIsReported) {
  // A file where the Pictures folder should be.
  QFile blocker(picturesDir);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const auto form = MakeForm();
  const std::string before = form->StatusText();
  Trigger(*form, "saveToPictures");
  EXPECT_EQ(errors, QStringList{"Cannot create folder " + LumigrabDir()});
  EXPECT_EQ(form->StatusText(), before);
}

TEST_F(PicturesAndHistoryTest, PicturesAreNamedAfterTheCalculatorThatSentThem) {
  const auto form = MakeForm();
  form->PicturesSave->Now = [] { return kNoon; };
  // Before any picture came, the entry's name stands for the calculator.
  Trigger(*form, "saveToPictures");
  EXPECT_EQ(SavedPictures(), QStringList{"Silent link 2026-12-18 04-28-03.png"});
  QFile::remove(QDir(LumigrabDir()).filePath("Silent link 2026-12-18 04-28-03.png"));
  // A requested screen is the answering model's; the link prefers it after the request.
  form->CalculatorSession().PreferModel(CalculatorModel::kTi84PlusCe);
  form->ShowPicture(Numbered(3));
  form->SetStatusText(kRequestingText);
  form->SetStatusText(kRequestingText + kDoneSuffix);
  ASSERT_EQ(form->History->Entries().size(), 1u);
  EXPECT_EQ(form->History->Entries().back().model, "TI-84 Plus CE");
  Trigger(*form, "saveToPictures");
  EXPECT_EQ(SavedPictures(), QStringList{"TI-84 Plus CE 2026-12-18 04-28-03.png"});
  // A transfer on the parallel port is the TI-92's, whatever the link prefers.
  Arrive(*form, Numbered(4));
  EXPECT_EQ(form->History->Entries().back().model, "TI-92");
  // A model whose name holds a "/" still gives a name in the folder.
  EXPECT_EQ(PicturesFileName(QStringLiteral("Grey cable on /dev/ttyS0"), kNoon, 3),
            "Grey cable on -dev-ttyS0 2026-12-18 04-28-03 (3).png");
}

TEST_F(PicturesAndHistoryTest, TheHistoryKeepsTheLastFiftyNewestFirst) {
  const auto form = MakeForm();
  int minute = 0;
  form->History->Now = [&minute] { return kNoon.addSecs(60 * minute); };
  // A transfer cut short never says "Done" and is not kept.
  form->ShowPicture(Numbered(999));
  form->SetStatusText("Recieving a 1 layer picture...");
  form->SetStatusText(kWaitingText);
  EXPECT_TRUE(form->History->Entries().empty());
  const int arrived = static_cast<int>(PictureHistory::kLength) + 5;
  for (minute = 1; minute <= arrived; ++minute) Arrive(*form, Numbered(minute));

  const auto& entries = form->History->Entries();
  ASSERT_EQ(entries.size(), PictureHistory::kLength);
  EXPECT_EQ(entries.front().picture, Numbered(6));  // the five oldest dropped
  EXPECT_EQ(entries.back().picture, Numbered(arrived));
  QListWidget* list = OpenHistory(*form);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), static_cast<int>(PictureHistory::kLength));
  EXPECT_EQ(list->item(0)->text(),
            QStringLiteral("TI-92 \u2014 ") + kNoon.addSecs(60 * arrived).toString("yyyy-MM-dd HH:mm:ss"));
  EXPECT_FALSE(list->item(0)->icon().isNull());
  EXPECT_EQ(list->item(list->count() - 1)->text(),
            QStringLiteral("TI-92 \u2014 ") + kNoon.addSecs(60 * 6).toString("yyyy-MM-dd HH:mm:ss"));
  // One more while the window is open is listed at once.
  Arrive(*form, Numbered(1000));
  EXPECT_EQ(list->count(), static_cast<int>(PictureHistory::kLength));
  EXPECT_EQ(entries.front().picture, Numbered(7));
}

TEST_F(PicturesAndHistoryTest, AnOlderPictureIsViewedSavedCopiedAndDraggedAgain) {
  const auto form = MakeForm();
  form->History->Now = [] { return kNoon; };
  form->PicturesSave->Now = [] { return kNoon.addSecs(1); };
  for (int n = 1; n <= 3; ++n) Arrive(*form, Numbered(n));
  QListWidget* list = OpenHistory(*form);
  ASSERT_NE(list, nullptr);
  list->setCurrentRow(2);  // the oldest

  Click(*form, "historyView");
  EXPECT_EQ(form->Image->ToPicture(), Numbered(1));

  Arrive(*form, Numbered(4));  // a new arrival replaces what is shown...
  list->setCurrentRow(3);      // ...and the oldest is still chosen, now a row further down
  Click(*form, "historySaveToPictures");
  EXPECT_EQ(ReadAll(QDir(LumigrabDir()).filePath("TI-92 2026-12-18 04-28-04.png")), EncodePng(Numbered(1)));

  WhenShown dialog([&form] { return form->SaveDialog; }, [this](QWidget* widget) {
    auto& save = static_cast<QFileDialog&>(*widget);
    save.setDirectory(saveDir.path());
    save.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("again.png"));
    static_cast<QDialog&>(save).accept();
  });
  list->setCurrentRow(1);
  Click(*form, "historySave");
  ASSERT_TRUE(dialog.Answered());
  EXPECT_EQ(ReadAll(QDir(saveDir.path()).filePath("again.png")), EncodePng(Numbered(3)));

  list->setCurrentRow(0);
  Click(*form, "historyCopy");
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            PictureToImage(Numbered(4)));

  // Dragging an item carries its picture out as a PNG file, as the main picture's drag does.
  const std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(2, 0)}));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(ReadAll(data->urls().front().toLocalFile()), EncodePng(Numbered(2)));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PicturesAndHistoryTest, ClosingTheWindowClearsTheHistoryAndWritesNothing) {
  const auto form = MakeForm();
  for (int n = 1; n <= 3; ++n) Arrive(*form, Numbered(n));
  ASSERT_EQ(form->History->Entries().size(), 3u);
  form->close();
  EXPECT_TRUE(form->History->Entries().empty());
  EXPECT_FALSE(QDir(picturesDir).exists());
  EXPECT_EQ(QDir(saveDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

}  // namespace

}  // namespace lumigrab
