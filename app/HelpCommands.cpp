/*
 * Provides the help actions and the dialogs they open. The constructor adds the actions to the
 * form, and each one, when triggered, builds its text and passes it to Show, which creates the
 * dialog on first use and reuses it afterwards. The key list is read from the form's menu bar at
 * that moment, while the other two texts are fixed when the program is built.
 */
#include "app/HelpCommands.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include "app/MainForm.h"

namespace lumigrab {

namespace {

// The keys that belong to no menu entry.
constexpr struct {
  const char* key;
  const char* what;
} kOtherKeys[] = {
    {"Enter", "Presses the button that has the focus"},
    {"Right-click on the picture", "The picture's menu"},
    {"Drag the picture", "Drops it into another program as a PNG file"},
    {"Esc", "Leaves the presenter view"},
};

// A menu's or an entry's text as shown: a single "&" marks the Alt key's
// letter, and "&&" is an ampersand.
QString Shown(const QString& text) {
  QString shown;
  for (int i = 0; i < text.size(); ++i) {
    // Steps over the marker and takes the character after it, so "&Save" gives "Save" and "A && B"
    // gives "A & B". An "&" at the very end has nothing to mark and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

QString Row(const QString& left, const QString& right) {
  // Both cells are filled in one arg() call, so a "%2" inside left is not taken for a placeholder.
  // Escaping keeps "<" and "&" in a menu text from being read as markup.
  return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
      .arg(left.toHtmlEscaped(), right.toHtmlEscaped());
}

QAction* HelpAction(TMainForm& form, const char* name, const QString& text) {
  auto* action = new QAction(text, &form);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcutContext(Qt::WindowShortcut);
  // Adding the action to the form makes its shortcut work there even when no menu holds it.
  form.addAction(action);
  return action;
}

}  // namespace

HelpCommands::HelpCommands(TMainForm& form) : QObject(&form), form_(form) {
  connect(HelpAction(form, "helpKeys", QStringLiteral("Keys")), &QAction::triggered, this,
          [this] { Show(QStringLiteral("keysDialog"), QStringLiteral("Keys"), KeysText()); });
  QAction* quickStart = HelpAction(form, "helpQuickStart", QStringLiteral("Quick start"));
  quickStart->setShortcut(QKeySequence(Qt::Key_F1));
  connect(quickStart, &QAction::triggered, this, [this] {
    Show(QStringLiteral("quickStartDialog"), QStringLiteral("Quick start"), QuickStartText());
  });
  connect(HelpAction(form, "helpAbout", QStringLiteral("About Lumigrab")), &QAction::triggered,
          this, [this] {
            Show(QStringLiteral("aboutDialog"), QStringLiteral("About Lumigrab"), AboutText());
          });
}

QString HelpCommands::KeysText() const {
  QString rows;
  for (QAction* top : form_.MenuBar->actions()) {
    if (top->menu() == nullptr) continue;
    const QString menu = Shown(top->text());
    // Goes one level deep: an entry that opens a submenu is listed by its own title, without the
    // entries inside it.
    for (QAction* entry : top->menu()->actions()) {
      if (entry->isSeparator()) continue;
      // An entry without a shortcut gets an empty second cell.
      rows += Row(menu + QStringLiteral(" \u203A ") + Shown(entry->text()),
                  entry->shortcut().toString(QKeySequence::NativeText));
    }
  }
  for (const auto& other : kOtherKeys)
    rows += Row(QString::fromUtf8(other.key), QString::fromUtf8(other.what));
  return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">"
                        "<tr><th align=\"left\">Menu entry or key</th><th align=\"left\">Key "
                        "or what it does</th></tr>%1</table>")
      .arg(rows);
}

QString HelpCommands::QuickStartText() {
  return QStringLiteral(
      "<p><b>A calculator on its own USB port</b> (a TI-84 Plus CE, a TI-89 Titanium, a "
      "TI-Nspire...): plug it in, choose it in the list (it is chosen by itself where LPT1 "
      "cannot be used) and press F5 for its screen. F6 keeps asking: a live view.</p>"
      "<p><b>A link cable</b> (GrayLink, BlackLink, SilverLink): start the screen transfer on "
      "the calculator, or press F5 to ask it for its screen.</p>"
      "<p><b>LPT1 or LPT2</b> with a parallel cable: a TI-92 sends its screen by itself when "
      "the transfer is started on it; the status bar follows it.</p>"
      "<p>\"Save...\" (Ctrl+S) writes the picture as a BMP file, Ctrl+C copies it, and "
      "dragging it out of the window drops it as a PNG file.</p>");
}

QString HelpCommands::AboutText() {
  // The version and summary macros must be string literals, as they are joined to the text at
  // compile time. They land in rich text, so markup characters in them would count as markup.
  return QStringLiteral(
      "<p><b>Lumigrab</b> " LUMIGRAB_VERSION "</p>"
      "<p>" LUMIGRAB_SUMMARY ".</p>"
      "<p>Lumigrab is free software: you can redistribute it and/or modify it under the "
      "terms of the GNU General Public License as published by the Free Software "
      "Foundation, either version 3 of the License, or (at your option) any later version "
      "(GPL-3.0-or-later). It comes with NO WARRANTY. The licence's full text is at "
      "https://www.gnu.org/licenses/gpl-3.0.html.</p>");
}

void HelpCommands::Show(const QString& name, const QString& title, const QString& text) {
  // The object name identifies the dialog, so each name has at most one, kept as a direct child of
  // the form. The title is set only at creation.
  auto* dialog = form_.findChild<QDialog*>(name, Qt::FindDirectChildrenOnly);
  if (dialog == nullptr) {
    dialog = new QDialog(&form_);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    // The key table keeps each row on one line, while the prose of the other dialogs wraps to the
    // window's width.
    label->setWordWrap(name != QLatin1String("keysDialog"));
    label->setMinimumWidth(360);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // Close has the reject role, so it arrives as rejected. Hiding keeps the dialog for the next
    // call to find.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::hide);
    layout->addWidget(buttons);
  }
  // Read afresh each time: the menus may have changed since.
  dialog->findChild<QLabel*>(QStringLiteral("text"))->setText(text);
  // show() does not block as exec() would, and it does nothing for a dialog already open, so the
  // next two calls bring that one to the front.
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace lumigrab
