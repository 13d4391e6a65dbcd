/*
 * Lists the session's pictures and passes the chosen one on to be viewed, saved, copied or
 * dragged. Items carry only an entry's number, and each use looks the entry up again in the shared
 * PictureHistory, so a picture dropped meanwhile yields nullptr. Viewing and both ways of saving
 * go through the main window's picture, while copying and dragging read the entry directly at the
 * current copy size. Refill rebuilds the list when the window is opened and, while it is visible,
 * when the history reports a change.
 */
#include "app/HistoryWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CopySize.h"
#include "app/Image.h"
#include "app/MainForm.h"
#include "app/MemoryShort.h"
#include "app/PictureDrag.h"
#include "app/PictureHistory.h"
#include "app/PictureImage.h"
#include "app/PicturesFolderSave.h"

namespace lumigrab {

namespace {

// Thumbnails at half the screen's size: a TI-92's is 120 x 64.
constexpr int kThumbnailWidth = 120;
constexpr int kThumbnailHeight = 64;

QString EntryText(const HistoryEntry& entry) {
  return entry.model + QStringLiteral(" \u2014 ") +
         entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QPushButton* AddButton(QDialogButtonBox& box, const QString& text, const char* name) {
  QPushButton* button = box.addButton(text, QDialogButtonBox::ActionRole);
  button->setObjectName(QString::fromLatin1(name));
  // Keeps these buttons from becoming the dialog's default, which Enter in the list would press.
  button->setAutoDefault(false);
  return button;
}

}  // namespace

HistoryList::HistoryList(const PictureHistory& history, const CopySize& size, QWidget* parent)
    : QListWidget(parent), history_(history), size_(size) {
  setObjectName(QStringLiteral("historyList"));
  setViewMode(QListView::IconMode);
  setIconSize(QSize(kThumbnailWidth, kThumbnailHeight));
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Dragging is turned on after setMovement(), which switches it off for Static.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
}

const HistoryEntry* HistoryList::EntryOf(const QListWidgetItem* item) const {
  // A null item, from an empty choice or a row out of range, gives nullptr as well.
  return item ? history_.Numbered(item->data(Qt::UserRole).toULongLong()) : nullptr;
}

const HistoryEntry* HistoryList::Chosen() const { return EntryOf(currentItem()); }

std::unique_ptr<QMimeData> HistoryList::DragData(int row) const {
  const HistoryEntry* entry = EntryOf(item(row));
  // Without its temporary folder there is nowhere to write the PNG file, so nothing is dragged.
  if (!entry || !folder_.isValid()) return nullptr;
  // Each picture its own file, named as it would be saved to Pictures.
  const QString path = folder_.filePath(PicturesFileName(entry->model, entry->time, 1));
  std::unique_ptr<QMimeData> data;
  // data is filled inside the callback and stays null if that does not finish.
  RunWithinMemory({}, {}, [&] { data = PictureMimeData(entry->picture, path, size_.Scale()); });
  return data;
}

QMimeData* HistoryList::mimeData(const QList<QListWidgetItem*>& items) const {
  // With single selection the first item is the only one.
  if (items.isEmpty()) return nullptr;
  return DragData(row(items.first())).release();  // the drag owns it from here
}

HistoryWindow::HistoryWindow(TMainForm& form, PictureHistory& history, PicturesFolderSave& picturesSave,
                             const CopySize& size)
    : QDialog(&form),
      form_(form),
      history_(history),
      picturesSave_(picturesSave),
      size_(size),
      list_(new HistoryList(history, size, this)),
      action_(new QAction(QStringLiteral("History..."), &form)) {
  setObjectName(QStringLiteral("historyWindow"));
  setWindowTitle(QStringLiteral("History"));
  resize(560, 360);
  auto* buttons = new QDialogButtonBox(this);
  connect(AddButton(*buttons, QStringLiteral("View"), "historyView"), &QPushButton::clicked, this,
          &HistoryWindow::ViewChosen);
  connect(AddButton(*buttons, QStringLiteral("Save..."), "historySave"), &QPushButton::clicked, this,
          &HistoryWindow::SaveChosen);
  connect(AddButton(*buttons, QStringLiteral("Save to Pictures"), "historySaveToPictures"),
          &QPushButton::clicked, this, &HistoryWindow::SaveChosenToPictures);
  connect(AddButton(*buttons, QStringLiteral("Copy"), "historyCopy"), &QPushButton::clicked, this,
          &HistoryWindow::CopyChosen);
  // Closing only hides the window, so the list and its folder of dragged files stay.
  connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this, &QDialog::hide);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(buttons);
  connect(list_, &QListWidget::itemActivated, this, &HistoryWindow::ViewChosen);

  action_->setObjectName(QStringLiteral("history"));
  action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this] {
    Refill();
    show();
    raise();
    activateWindow();
  });
  // Window-wide, but not in the picture's context menu, which keeps to the picture.
  form.addAction(action_);
  // A hidden window is filled again when it is opened, not on every picture of a live view.
  history.changed = [this] {
    // The callback captures this window, so it may run only while the window exists.
    if (isVisible()) Refill();
  };
}

void HistoryWindow::Refill() {
  const QListWidgetItem* current = list_->currentItem();
  // The number is copied before clear() deletes the items. With nothing chosen the QVariant is
  // invalid and matches no item below.
  const QVariant chosen = current ? current->data(Qt::UserRole) : QVariant();
  list_->clear();
  const auto& entries = history_.Entries();
  // Newest first: the picture just taken is the one most often wanted.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    // Passing list_ as the parent appends the item and gives the list its ownership.
    auto* item = new QListWidgetItem(EntryText(*entry), list_);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(entry->number));
    RunWithinMemory({}, {}, [&] {
      // The picture is fitted into 120 x 64 with its shape kept: 160 x 100 becomes 102 x 64. An
      // item whose icon is not set still stands in the list with its text.
      item->setIcon(QIcon(QPixmap::fromImage(PictureToImage(entry->picture).scaled(
          kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
    });
    // If the chosen picture has left the history, no number matches and its choice is not
    // restored.
    if (item->data(Qt::UserRole) == chosen) list_->setCurrentItem(item);
  }
}

bool HistoryWindow::ViewChosenIfAny() {
  const HistoryEntry* entry = list_->Chosen();
  return entry && history_.View(entry->number);
}

void HistoryWindow::ViewChosen() { ViewChosenIfAny(); }

void HistoryWindow::SaveChosen() {
  // SaveBtnClick takes no picture, so the chosen one must be on view first. When it cannot be
  // shown, nothing is saved, rather than whatever the main window holds.
  if (ViewChosenIfAny()) form_.SaveBtnClick();
}

void HistoryWindow::SaveChosenToPictures() {
  if (ViewChosenIfAny()) picturesSave_.Save();
}

void HistoryWindow::CopyChosen() {
  const HistoryEntry* entry = list_->Chosen();
  if (!entry) return;
  // Copying leaves the main window's picture as it is. ShowError is passed here because the user
  // asked for this copy, while thumbnails and drags pass no handler.
  RunWithinMemory(form_.ShowError, QStringLiteral("copy the picture"), [&] {
    QGuiApplication::clipboard()->setImage(PictureToImage(entry->picture, size_.Scale()));
  });
}

}  // namespace lumigrab
