/*
 * Shows a failure in a critical box, once ErrorDisplayText has ended the message with a full stop
 * where needed.
 */
#include "app/ErrorDisplay.h"

#include <QMessageBox>

namespace lumigrab {

QString ErrorDisplayText(const QString& message) {
  // back() needs a non-empty string.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowStandardError(QWidget* parent, const QString& message) {
  QMessageBox::critical(parent, QStringLiteral("Lumigrab"), ErrorDisplayText(message),
                        QMessageBox::Ok);
}

}  // namespace lumigrab
