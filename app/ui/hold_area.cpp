/*
 * Turns mouse and touch events, the area's own and those of its children, into one press for a
 * HoldGesture, and the steps that reports into signals. Positions are mapped to the area's
 * coordinates before they reach the gesture, so distances compare whichever item got the event.
 * Losing the grab, a cancelled touch, hiding and disabling all end in cancel, which does nothing
 * when no press is running.
 */
#include "ui/hold_area.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QStyleHints>
#include <chrono>

#include "ui/ui_clock.h"

namespace velaro::app {
namespace {

// X servers and libinput stamp events with the monotonic clock; the
// offscreen platform of the tests with counts of its own.
bool stampsAreMonotonic() {
  const QString platform = QGuiApplication::platformName();
  // Elsewhere press passes an age of 0, and the hold counts from the handling of the press.
  return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// A UI thread busy longer than this is taken for stamps of another base.
constexpr qint64 kLatestMs = 10'000;

qint64 monotonicMs() {
  // Comparable with the event stamps because steady_clock reads the monotonic clock on Linux.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

HoldArea::HoldArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptTouchEvents(true);
  // Without this childMouseEventFilter is never called, and presses on child controls go unseen.
  setFiltersChildMouseEvents(true);
}

HoldArea::~HoldArea() = default;

void HoldArea::setHoldMs(int ms) {
  if (ms == holdMs_) return;
  holdMs_ = ms;
  emit holdMsChanged();
}

qint64 HoldArea::stampAge(quint64 stamp, qint64 monotonicMs, qint64 limitMs) {
  // X's stamps wrap after 49 days; so does the difference of their low bits.
  const auto age = static_cast<quint32>(static_cast<quint32>(monotonicMs) - static_cast<quint32>(stamp));
  // The unsigned difference survives the wrap: a stamp of 4294967290 and a clock at 5 give 11. A
  // stamp slightly ahead of the clock gives a huge age, which exceeds the limit and counts as 0.
  return age <= limitMs ? age : 0;
}

void HoldArea::press(QPointF at, quint64 stamp) {
  if (!gesture_) {
    gesture_ = std::make_unique<HoldGesture>(uiClock(qmlEngine(this)), [this](HoldGesture::Step step) { report(step); });
  }
  pressPosition_ = at;
  // Both settings are handed over at each press, so a change of holdMs leaves a press in progress
  // alone.
  gesture_->setHoldMs(holdMs_);
  gesture_->setDragDistance(QGuiApplication::styleHints()->startDragDistance());
  gesture_->press(at, stamp, stampsAreMonotonic() ? stampAge(stamp, monotonicMs(), kLatestMs) : 0);
  emit pressedChanged();
}

void HoldArea::report(HoldGesture::Step step) {
  switch (step) {
    case HoldGesture::Step::Tap:
      emit pressedChanged();
      emit tapped();
      break;
    case HoldGesture::Step::Hold:
      // No pressedChanged here, as a hold by timer leaves the press down. A hold found only at the
      // release arrives with pressed already false, and the Release step that follows signals the
      // change.
      emit held();
      break;
    case HoldGesture::Step::Release:
      emit pressedChanged();
      emit released();
      break;
    case HoldGesture::Step::Cancel:
      emit pressedChanged();
      emit canceled();
      break;
  }
}

void HoldArea::cancel() {
  if (gesture_) gesture_->cancel();
}

void HoldArea::mousePressEvent(QMouseEvent* event) { press(event->position(), event->timestamp()); }

void HoldArea::mouseMoveEvent(QMouseEvent* event) {
  if (gesture_) gesture_->move(event->position());
}

void HoldArea::mouseReleaseEvent(QMouseEvent* event) {
  if (gesture_) gesture_->release(event->timestamp());
}

void HoldArea::mouseUngrabEvent() { cancel(); }

void HoldArea::touchEvent(QTouchEvent* event) { touch(*this, *event); }

void HoldArea::touchUngrabEvent() { cancel(); }

bool HoldArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
  // Only watched: the child keeps the event. A press the child leaves
  // comes to the area too, which starts the same press again.
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // When the same press then reaches the area itself, it restarts the gesture with the same
      // stamp, so the release still measures the full time.
      if (mouse->button() == Qt::LeftButton) press(item->mapToItem(this, mouse->position()), mouse->timestamp());
      break;
    }
    case QEvent::MouseMove:
      if (gesture_) gesture_->move(item->mapToItem(this, static_cast<QMouseEvent*>(event)->position()));
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) mouseReleaseEvent(static_cast<QMouseEvent*>(event));
      break;
    case QEvent::UngrabMouse:
    case QEvent::TouchCancel:
      cancel();
      break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      touch(*item, *static_cast<QTouchEvent*>(event));
      break;
    default:
      break;
  }
  // False lets the event go on to the child.
  return false;
}

void HoldArea::touch(QQuickItem& item, QTouchEvent& event) {
  const QList<QEventPoint>& points = event.points();
  switch (event.type()) {
    case QEvent::TouchCancel:
      cancel();
      return;
    case QEvent::TouchBegin:
      // Two fingers landing at once start no press; ignoring the event leaves the touch to others.
      if (points.size() != 1) {
        event.ignore();
        return;
      }
      // Later events are matched by this id, so another finger's moves and release cannot move or
      // end the press.
      touchId_ = points.first().id();
      press(item.mapToItem(this, points.first().position()), event.timestamp());
      return;
    default:
      break;
  }
  for (const QEventPoint& point : points) {
    // Asked again for each point, since the one before may have ended the press.
    if (!gesture_ || !gesture_->pressed()) return;
    if (point.id() != touchId_) {
      if (point.state() == QEventPoint::Pressed) gesture_->cancel();  // a second finger
    } else if (point.state() == QEventPoint::Released) {
      gesture_->release(point.timestamp());
    } else {
      gesture_->move(item.mapToItem(this, point.position()));
    }
  }
}

void HoldArea::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // Otherwise the timer could still report a hold on an area that is hidden or disabled.
  if ((change == ItemVisibleHasChanged || change == ItemEnabledHasChanged) && !value.boolValue) cancel();
}

}  // namespace velaro::app

#include "moc_hold_area.cpp"
