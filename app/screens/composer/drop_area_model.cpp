/*
 * Holds one drop handler and feeds it the local paths of a drop. setHandler gives out a rising
 * number that clearHandler must hand back, and the highlight turns on only while a handler is set.
 */
#include "screens/composer/drop_area_model.h"

#include "runtime/detached.h"

namespace velaro::app {

int DropAreaModel::setHandler(Handler handler) {
  const bool before = accepting();
  handler_ = std::move(handler);
  registration_ = ++nextRegistration_;
  // Replacing one handler with another leaves accepting true, so nothing is signalled.
  if (before != accepting()) emit acceptingChanged();
  return registration_;
}

void DropAreaModel::clearHandler(int registration) {
  // After registrations 1 and 2, clearHandler(1) does nothing; only 2 empties the slot.
  if (registration != registration_ || !handler_) return;
  handler_ = nullptr;
  emit acceptingChanged();
  setDragging(false);
}

void DropAreaModel::dragEntered() {
  if (handler_) setDragging(true);
}

void DropAreaModel::dragLeft() { setDragging(false); }

void DropAreaModel::drop(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  }
  startDetached(dropPaths(std::move(paths)), QStringLiteral("drop"));
}

QCoro::Task<void> DropAreaModel::dropPaths(QStringList paths) {
  // The highlight ends even if the drop held no local file.
  setDragging(false);
  if (!handler_ || paths.isEmpty()) co_return;
  // A copy: the handler may replace itself while the drop is handled.
  const Handler handler = handler_;
  co_await handler(std::move(paths));
}

void DropAreaModel::setDragging(bool dragging) {
  if (dragging_ == dragging) return;
  dragging_ = dragging;
  emit draggingChanged();
}

}  // namespace velaro::app

#include "moc_drop_area_model.cpp"
