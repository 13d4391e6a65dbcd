#include "app/WindowTitle.h"

#include <QAction>
#include <QComboBox>
#include <QWidget>

namespace lumigrab {

namespace {

const QString kDash = QStringLiteral(" \u2014 ");

}  // namespace

QString WindowTitleFor(const QString& entry, bool live, bool recording) {
  QString title = QStringLiteral("Lumigrab");
  // "LPT1" and "LPT2" name nothing but the parallel ports and what stands in
  // for one, where the program's name alone has always been the title.
  const bool lpt = entry.isEmpty() || entry == QLatin1String("LPT1") || entry == QLatin1String("LPT2");
  if (!lpt) title += kDash + entry;
  if (live) title += kDash + QStringLiteral("Live");
  if (recording) title += kDash + QStringLiteral("Recording");
  return title;
}

WindowTitle::WindowTitle(QWidget& window, QComboBox& box, QAction* liveView, QAction* record)
    : QObject(&window), window_(window), box_(&box), liveView_(liveView), record_(record) {
  // currentTextChanged also comes when the chosen entry is renamed.
  connect(&box, &QComboBox::currentTextChanged, this, &WindowTitle::Update);
  for (QAction* action : {liveView, record})
    if (action != nullptr) connect(action, &QAction::toggled, this, &WindowTitle::Update);
  Update();
}

void WindowTitle::Update() {
  if (box_ == nullptr) return;
  const bool live = liveView_ != nullptr && liveView_->isChecked();
  const bool recording = record_ != nullptr && record_->isChecked();
  window_.setWindowTitle(WindowTitleFor(box_->currentText(), live, recording));
}

}  // namespace lumigrab
