/*
 * Drives a QML ListView through its properties and invokable methods: rows come from itemAtIndex,
 * positions from contentY, originY and contentHeight. Immediate and animated scrolling share
 * offsetFor, which works out a clamped target, and setOffset, which writes it.
 */
#include "chat/list_view_jump_list.h"

#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace velaro::app::chat {

namespace {

std::optional<QRectF> sceneBox(const QQuickItem& item) {
  if (item.width() <= 0 || item.height() <= 0) return std::nullopt;
  return item.mapRectToScene(QRectF(0, 0, item.width(), item.height()));
}

}  // namespace

QQuickItem* ListViewJumpList::row(int index) const {
  QQuickItem* item = nullptr;
  if (view_) QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
  return item;
}

bool ListViewJumpList::isBuilt(const QString& /*id*/, int index) const { return row(index) != nullptr; }

bool ListViewJumpList::isOnScreen(const QString& /*id*/, int index) const {
  const QQuickItem* item = row(index);
  if (!item || !view_) return false;
  // Both boxes are in scene coordinates, since a row's own y is relative to the scrolled content
  // and not to the view.
  return rowOnScreen(sceneBox(*item), sceneBox(*view_));
}

double ListViewJumpList::offsetFor(const QQuickItem& item, double alignment) const {
  // A row 100 high at y 1000 in a viewport of 600, at alignment 0.5, gives 1000 - 0.5 * 500 = 750,
  // unless the list's range ends before that.
  return std::clamp(item.y() - alignment * (viewportHeight() - item.height()), minOffset(), maxOffset());
}

void ListViewJumpList::showRow(const QString& /*id*/, int index, double alignment) {
  if (const QQuickItem* item = row(index)) setOffset(offsetFor(*item, alignment));
}

QCoro::Task<void> ListViewJumpList::scrollToRow(QString /*id*/, int index, double alignment, qint64 durationMs) {
  const double from = offset();
  // A duration of 250 runs 15 steps, at 16 to 240; one more frame after the loop then lands
  // exactly on the row. A duration of 16 or less skips the loop.
  for (qint64 elapsed = frameMs; elapsed < durationMs; elapsed += frameMs) {
    co_await clock_.sleep(frameMs);
    const QQuickItem* item = row(index);
    // The row can be destroyed while the scroll sleeps, so it is looked up again at each step.
    if (!item) co_return;
    // Ease out: quick at first, settling on the row, which may move as the
    // rows above it are built.
    const double progress = 1 - std::pow(1 - static_cast<double>(elapsed) / durationMs, 3);
    setOffset(from + (offsetFor(*item, alignment) - from) * progress);
  }
  co_await clock_.sleep(frameMs);
  showRow({}, index, alignment);
}

bool ListViewJumpList::isAttached() const {
  return view_ && view_->window() && view_->width() > 0 && view_->height() > 0;
}

double ListViewJumpList::offset() const { return view_ ? view_->property("contentY").toDouble() : 0; }
double ListViewJumpList::viewportHeight() const { return view_ ? view_->height() : 0; }
double ListViewJumpList::minOffset() const { return view_ ? view_->property("originY").toDouble() : 0; }

double ListViewJumpList::maxOffset() const {
  if (!view_) return 0;
  // The range starts at originY, which a ListView may move away from 0. Content shorter than the
  // viewport gives a maximum equal to the minimum, as std::clamp needs its bounds in order.
  return std::max(minOffset(), minOffset() + view_->property("contentHeight").toDouble() - viewportHeight());
}

void ListViewJumpList::setOffset(double offset) {
  if (view_) view_->setProperty("contentY", offset);
}

QCoro::Task<void> ListViewJumpList::nextFrame() {
  // Builds the rows of the new position now rather than at the next frame.
  if (view_) QMetaObject::invokeMethod(view_, "forceLayout");
  co_return;
}

}  // namespace velaro::app::chat
