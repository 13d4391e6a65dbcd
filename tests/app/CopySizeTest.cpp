// The picture's context menu and the copy size: its entries in order with
// their keys, and Ctrl+C and dragging handing the picture out enlarged by
// whole pixels at the chosen size, while "Save..." keeps the screen's size.
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "tests/support/BmpReadBack.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/app/RecordedDrag.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

using CopySizeTest = WindowTest;

// Every pixel of image is the picture's pixel it enlarges: exact blocks of
// scale x scale, no blending at their edges.
void ExpectBlocks(const QImage& given, const Picture& picture, int scale) {
  // A fixed format makes images from the clipboard, a file or bytes comparable; the mask below
  // then drops the top byte, which is not part of the colour.
  const QImage image = given.convertToFormat(QImage::Format_RGB32);
  // Checked before the loop, because the size keeps x / scale and y / scale inside the picture. At
  // scale 3, columns 3, 4 and 5 must all equal column 1 of the picture.
  ASSERT_EQ(image.size(), QSize(kPictureWidth * scale, kPictureHeight * scale));
  // Mismatches are counted, so a wrong image gives one failure and not thousands.
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != picture.At(x / scale, y / scale)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(CopySizeTest, TheContextMenuListsItsEntriesInOrder) {
  const auto form = MakeForm();
  QStringList texts;
  for (QAction* action : form->Image->actions()) texts << action->text();
  // The whole list is compared, so an added, missing or moved entry fails.
  EXPECT_EQ(texts, (QStringList{"Get screen", "Live view", "Record...", "Save to Pictures", "Copy size"}));
  EXPECT_EQ(MenuEntry(*form, "Live view")->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_TRUE(MenuEntry(*form, "Live view")->isCheckable());
  EXPECT_TRUE(MenuEntry(*form, "Record...")->isCheckable());
  // The menu bar finds each command by its name.
  for (const char* name : {"getScreen", "liveView", "record"})
    EXPECT_NE(form->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;

  QAction* submenu = MenuEntry(*form, "Copy size");
  ASSERT_NE(submenu->menu(), nullptr);
  QStringList sizes;
  // Collected as a list, so that no checked size fails as well as two.
  QStringList checked;
  for (QAction* action : submenu->menu()->actions()) {
    sizes << action->text();
    EXPECT_TRUE(action->isCheckable());
    if (action->isChecked()) checked << action->text();
  }
  EXPECT_EQ(sizes, (QStringList{"1\u00D7", "2\u00D7", "3\u00D7", "4\u00D7"}));
  EXPECT_EQ(checked, QStringList{"1\u00D7"});

  // One size is chosen at a time.
  CopySizeEntry(*form, "3\u00D7")->trigger();
  checked.clear();
  for (QAction* action : submenu->menu()->actions())
    if (action->isChecked()) checked << action->text();
  EXPECT_EQ(checked, QStringList{"3\u00D7"});
}

TEST_F(CopySizeTest, CtrlCCopiesThePictureAtEachSize) {
  const auto form = ActiveFormShowingAllGreys();
  const Picture shown = form->Image->ToPicture();
  // The order starts away from the default 1× and goes both up and down, so a copy left over from
  // the step before has the wrong size and fails.
  for (int scale : {3, 1, 4, 2}) {
    SCOPED_TRACE(scale);
    CopySizeEntry(*form, QStringLiteral("%1\u00D7").arg(scale))->trigger();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    ExpectBlocks(QGuiApplication::clipboard()->image(), shown, scale);
  }
  // Enlarging applies to the copy alone; the picture in the window is unchanged after all four
  // sizes.
  EXPECT_EQ(form->Image->ToPicture(), shown);
}

// The receiver may take the picture as image data, as a PNG file or as PNG bytes, so each form is
// checked for the same 3 x 3 blocks.
TEST_F(CopySizeTest, ADragCarriesTheEnlargedPictureAsFileAndImage) {
  const auto form = ActiveFormShowingAllGreys();
  const Picture shown = form->Image->ToPicture();
  CopySizeEntry(*form, "3\u00D7")->trigger();
  const auto dragged = DragThePicture(*form);
  ASSERT_EQ(dragged.size(), 1U);
  ExpectBlocks(qvariant_cast<QImage>(dragged[0]->imageData()), shown, 3);
  ASSERT_EQ(dragged[0]->urls().size(), 1);
  // The file must still be there and readable after the drag has ended.
  ExpectBlocks(QImage(dragged[0]->urls()[0].toLocalFile(), "PNG"), shown, 3);
  QImage fromBytes;
  ASSERT_TRUE(fromBytes.loadFromData(dragged[0]->data("image/png"), "PNG"));
  ExpectBlocks(fromBytes, shown, 3);
}

TEST_F(CopySizeTest, SaveKeepsTheScreensOwnSize) {
  const auto form = ActiveFormShowingAllGreys();
  // The largest size is chosen, so a save that followed it would be four times too wide and high
  // and fail the comparison below.
  CopySizeEntry(*form, "4\u00D7")->trigger();
  const QString path = saveDir.filePath("saved.bmp");
  // Set up before the click, so that it is ready to fill in and accept the dialog the click opens.
  WhenShown typeName([&] { return form->SaveDialog; },
                     [&](QWidget*) {
                       form->SaveDialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                       // QFileDialog makes accept() protected while QDialog has it public; called
                       // through the base it still runs the dialog's own version, as it is
                       // virtual.
                       static_cast<QDialog*>(form->SaveDialog)->accept();
                     });
  form->SaveBtn->click();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const std::optional<Picture> saved =
      DecodeBmp(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, form->Image->ToPicture());
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace

}  // namespace lumigrab
