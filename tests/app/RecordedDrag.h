// Drags the window's picture out as a user would (a left-button press and a
// move well past the drag distance) and returns what the drag carried,
// recorded instead of waiting for a drop.
#pragma once

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <vector>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/PictureDrag.h"

namespace lumigrab {

inline std::vector<std::unique_ptr<QMimeData>> DragThePicture(TMainForm& form) {
  std::vector<std::unique_ptr<QMimeData>> dragged;
  for (QObject* child : form.Image->children())
    if (auto* drag = dynamic_cast<PictureDrag*>(child))
      drag->RunDrag = [&](std::unique_ptr<QMimeData> data) { dragged.push_back(std::move(data)); };
  const QPoint from(10, 10);
  QTest::mousePress(form.Image, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, from + QPoint(40, 0), form.Image->mapToGlobal(from),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Image, &move);
  return dragged;
}

}  // namespace lumigrab
