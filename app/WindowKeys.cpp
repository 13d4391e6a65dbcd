#include "app/WindowKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

#include "app/CopySize.h"
#include "app/Image.h"
#include "app/MainForm.h"
#include "app/MemoryShort.h"
#include "app/PictureImage.h"

namespace lumigrab {

WindowKeys::WindowKeys(TMainForm& form, const CopySize& size)
    : QObject(&form), form_(form), size_(size) {
  // Window-wide: they work whichever control has the focus, and not while a
  // dialog of the window is open in front of it.
  auto* copy = new QShortcut(QKeySequence::Copy, &form);
  connect(copy, &QShortcut::activated, this, &WindowKeys::CopyPicture);
  auto* save = new QShortcut(QKeySequence::Save, &form);
  // Through the button, so the shortcut and "Save..." can never drift apart.
  connect(save, &QShortcut::activated, form.SaveBtn, &QPushButton::click);

  // Outside a dialog a Qt push button ignores Enter. Making the buttons
  // "auto default" would take it, but would also change how they are drawn,
  // so the window watches their keys instead.
  for (QPushButton* button : form.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    button->installEventFilter(this);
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
