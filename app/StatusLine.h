// The window's status bar: it keeps the whole status text as its message
// (what the window and its listeners read) but paints it cut after the last
// word that fits, with "…". Its tool tip holds what the bar cannot show,
// the whole text, and the notes on the link behind the port list, wrapped to
// the window's width; the accessible name and description are the whole text.
#pragma once

#include <QStatusBar>
#include <QString>
#include <QStringList>

namespace lumigrab {

class StatusLine : public QStatusBar {
 public:
  explicit StatusLine(QWidget* parent);

  // Lines the tool tip shows after the status text, whatever the text is
  // ("LPT1 is /dev/parport0 at 0xD010"); empty ones are left out.
  void SetNotes(const QStringList& notes);
  // The text as painted now: whole, or cut short with "…".
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Where the message is painted, as QStatusBar places it.
  QRect MessageRect() const;
  void Update();

  QStringList notes_;
};

}  // namespace lumigrab
