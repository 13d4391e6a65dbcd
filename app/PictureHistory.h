// The screens of this session: every picture that arrives whole (a transfer
// or a request whose status ends in "Done") is kept in memory with its time
// and the calculator it came from, the last 50 at most, the oldest dropped.
// Nothing of it is written to disk; it is cleared when the window closes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "image/Picture.h"

namespace lumigrab {

class TMainForm;

struct HistoryEntry {
  Picture picture;
  QDateTime time;
  QString model;  // "TI-92" for a transfer; the model that answered a request
  uint64_t number = 0;  // counts from 1 in the order they came; Add sets it
};

class PictureHistory : public QObject {
 public:
  static constexpr std::size_t kLength = 50;

  // Lives as a child of form and watches its status bar.
  explicit PictureHistory(TMainForm& form);

  // Oldest first.
  const std::deque<HistoryEntry>& Entries() const { return entries_; }
  // The entry numbered number, or nullptr once it has been dropped.
  const HistoryEntry* Numbered(uint64_t number) const;

  // Keeps picture as the newest, dropping the oldest beyond kLength.
  void Add(HistoryEntry entry);
  void Clear();

  // Shows the entry numbered number in the window's picture; its model is
  // then what Save to Pictures names. false when it has been dropped.
  bool View(uint64_t number);

  // The calculator of the picture the window shows: the last to arrive, or
  // the one viewed since; before any, the chosen entry's calculator.
  QString ShownModel() const;

  // The time a picture arrives; the clock unless replaced (tests fix it).
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

  // Called after every change, so that a list of the entries can follow.
  std::function<void()> changed;

 private:
  void StatusShown(const QString& text);
  // Who sent the picture that just arrived, as the status says.
  QString ArrivedModel(const QString& text) const;
  // The calculator the chosen entry stands for when no picture said so.
  QString EntryModel() const;

  TMainForm& form_;
  std::deque<HistoryEntry> entries_;
  QString shownModel_;
  uint64_t lastNumber_ = 0;
};

}  // namespace lumigrab
