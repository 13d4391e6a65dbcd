#include "app/PictureHistory.h"

#include <QComboBox>
#include <QStatusBar>
#include <new>
#include <utility>

#include "app/Image.h"
#include "app/MainForm.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

PictureHistory::PictureHistory(TMainForm& form) : QObject(&form), form_(form) {
  connect(form.StatusBar, &QStatusBar::messageChanged, this, &PictureHistory::StatusShown);
}

void PictureHistory::Add(HistoryEntry entry) {
  shownModel_ = entry.model;
  entry.number = ++lastNumber_;
  entries_.push_back(std::move(entry));
  while (entries_.size() > kLength) entries_.pop_front();
  if (changed) changed();
}

void PictureHistory::Clear() {
  entries_.clear();
  if (changed) changed();
}

const HistoryEntry* PictureHistory::Numbered(uint64_t number) const {
  if (entries_.empty() || number < entries_.front().number) return nullptr;
  const uint64_t index = number - entries_.front().number;
  return index < entries_.size() ? &entries_[index] : nullptr;
}

bool PictureHistory::View(uint64_t number) {
  const HistoryEntry* entry = Numbered(number);
  if (!entry) return false;
  form_.ShowPicture(entry->picture);
  shownModel_ = entry->model;
  return true;
}

QString PictureHistory::ShownModel() const { return shownModel_.isEmpty() ? EntryModel() : shownModel_; }

void PictureHistory::StatusShown(const QString& text) {
  // The reception cycle and the screen request add "Done" only once the
  // picture is whole and shown; a cut-short transfer never does.
  if (!text.endsWith(QString::fromStdString(kDoneSuffix))) return;
  try {
    Add({form_.Image->ToPicture(), Now(), ArrivedModel(text)});
  } catch (const std::bad_alloc&) {
    // The history only misses this picture; the window shows it as ever.
  }
}

QString PictureHistory::ArrivedModel(const QString& text) const {
  if (text != QString::fromStdString(kRequestingText + kDoneSuffix))
    return QString::fromUtf8(CalculatorRowOf(CalculatorModel::kTi92).name);
  return EntryModel();
}

QString PictureHistory::EntryModel() const {
  // After a request the session prefers the model that answered it.
  if (const CalculatorModel model = form_.CalculatorSession().PreferredModel(); model != CalculatorModel::kAuto)
    return QString::fromUtf8(CalculatorRowOf(model).name);
  const QString name = form_.ComboBox->currentText();
  return name.isEmpty() ? QString::fromUtf8(CalculatorRowOf(CalculatorModel::kTi92).name) : name;
}

}  // namespace lumigrab
