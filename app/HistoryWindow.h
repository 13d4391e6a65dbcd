// The "History..." window: the session's pictures (PictureHistory) as
// thumbnails, newest first, each named "model — time". The one chosen can be
// viewed in the main window's picture, saved with "Save..." or "Save to
// Pictures", copied, and dragged out as a PNG file, as the main picture is.
#pragma once

#include <memory>

#include <QDialog>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>

class QAction;

namespace lumigrab {

class CopySize;
class PictureHistory;
struct HistoryEntry;
class PicturesFolderSave;
class TMainForm;

// The list of thumbnails; each item's data is its entry's number.
class HistoryList : public QListWidget {
 public:
  HistoryList(const PictureHistory& history, const CopySize& size, QWidget* parent);

  // What dragging the item at row carries out: the picture as a PNG file
  // and as image data, at the copy size. nullptr when it cannot be written.
  std::unique_ptr<QMimeData> DragData(int row) const;

  // The chosen item's entry, or nullptr.
  const HistoryEntry* Chosen() const;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

 private:
  // The entry an item stands for, or nullptr once it has been dropped.
  const HistoryEntry* EntryOf(const QListWidgetItem* item) const;

  const PictureHistory& history_;
  const CopySize& size_;
  QTemporaryDir folder_;  // the dragged files; it goes with the window
};

class HistoryWindow : public QDialog {
 public:
  // A child of form; its action (objectName "history", Ctrl+H), a child of
  // form too, opens it.
  HistoryWindow(TMainForm& form, PictureHistory& history, PicturesFolderSave& picturesSave,
                const CopySize& size);

  HistoryList* List() const { return list_; }
  QAction* Action() const { return action_; }

  // Each shows the chosen picture in the main window first; nothing is done
  // when none is chosen.
  void ViewChosen();
  void SaveChosen();
  void SaveChosenToPictures();
  void CopyChosen();

 private:
  // Lists the history again, keeping the chosen picture chosen.
  void Refill();
  bool ViewChosenIfAny();

  TMainForm& form_;
  PictureHistory& history_;
  PicturesFolderSave& picturesSave_;
  const CopySize& size_;
  HistoryList* list_;
  QAction* action_;
};

}  // namespace lumigrab
