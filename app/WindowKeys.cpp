#include "app/WindowKeys.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "app/CopySize.h"
#include "app/Image.h"
#include "app/MainForm.h"
#include "app/MemoryShort.h"
#include "app/PictureImage.h"

namespace lumigrab {

WindowKeys::WindowKeys(TMainForm& form, const CopySize& size)
    : QObject(&form), form_(form), size_(size) {
  connect(WindowAction("copy", QStringLiteral("Copy"), QKeySequence::Copy), &QAction::triggered,
          this, &WindowKeys::CopyPicture);
  // Through the buttons, so a command and its button can never drift apart.
  connect(WindowAction("save", QStringLiteral("Save..."), QKeySequence::Save), &QAction::triggered,
          form.SaveBtn, &QPushButton::click);
  connect(WindowAction("quit", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, form.CancelBtn, &QPushButton::click);

  // Outside a dialog a Qt push button ignores Enter. Making the buttons
  // "auto default" would take it, but would also change how they are drawn,
  // so the window watches their keys instead.
  for (QPushButton* button : {form.SaveBtn, form.CancelBtn}) button->installEventFilter(this);
}

QAction* WindowKeys::WindowAction(const char* name, const QString& text, const QKeySequence& key) {
  auto* action = new QAction(text, &form_);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(key);
  action->setShortcutContext(Qt::WindowShortcut);
  form_.addAction(action);
  return action;
}

void WindowKeys::CopyPicture() {
  RunWithinMemory(form_.ShowError, QStringLiteral("copy the picture"), [this] {
    QGuiApplication::clipboard()->setImage(PictureToImage(form_.Image->ToPicture(), size_.Scale()));
  });
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  // Keypad Enter arrives with the keypad modifier; any other modifier makes it
  // a different key combination, which is not ours.
  const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  auto* button = qobject_cast<QPushButton*>(watched);
  if (!enter || !plain || button == nullptr || !button->isEnabled()) return false;
  // A held key presses once, not once per repeat.
  if (!key->isAutoRepeat()) button->click();
  return true;
}

}  // namespace lumigrab
