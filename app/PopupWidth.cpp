#include "app/PopupWidth.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

namespace lumigrab {

namespace {

// Beside the text: the item's margins as the styles draw them, with room to spare.
constexpr int kTextPadding = 12;

}  // namespace

PopupWidth::PopupWidth(QComboBox& box) : QObject(&box), box_(box) {
  QAbstractItemModel* model = box.model();
  connect(model, &QAbstractItemModel::rowsInserted, this, &PopupWidth::Update);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &PopupWidth::Update);
  connect(model, &QAbstractItemModel::dataChanged, this, &PopupWidth::Update);
  connect(model, &QAbstractItemModel::modelReset, this, &PopupWidth::Update);
  Update();
}

int PopupWidth::Needed() const {
  QAbstractItemView* view = box_.view();
  const QFontMetrics metrics(view->font());
  int text = 0;
  for (int i = 0; i < box_.count(); ++i) text = std::max(text, metrics.horizontalAdvance(box_.itemText(i)));
  int width = text + kTextPadding + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view);
  width += 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, view);
  // A list longer than the popup shows gets a scroll bar beside the text.
  if (box_.count() > box_.maxVisibleItems()) width += view->verticalScrollBar()->sizeHint().width();
  return std::max(width, box_.width());
}

void PopupWidth::Update() { box_.view()->setMinimumWidth(Needed()); }

}  // namespace lumigrab
