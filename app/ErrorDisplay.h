// The application's one way of telling the user about a failure: a critical
// message box titled "Lumigrab" with an OK button.
#pragma once

#include <QString>

// The message as the box shows it: a full stop is added when the last
// character sorts after '.' (a letter or a digit, say), so "Stream write
// error" reads as a sentence while "Done." or "(x)" stay as they are.

class QWidget;

namespace lumigrab {

QString ErrorDisplayText(const QString& message);

// Shows the message and waits for OK. The caller's event loop keeps running
// inside the box, so the window's timer keeps ticking meanwhile.
void ShowStandardError(QWidget* parent, const QString& message);

}  // namespace lumigrab
