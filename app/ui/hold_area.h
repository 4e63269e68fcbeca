#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "ui/hold_gesture.h"

namespace velaro::app {

// The phone's press-and-hold over what it fills (HoldGesture on the UI
// clock): a left button or one finger; right clicks pass through to their
// own handlers. Laid under an element's controls it leaves them their
// presses; laid around them (as their parent) it also watches the presses
// they take, which they keep.
class HoldArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int holdMs READ holdMs WRITE setHoldMs NOTIFY holdMsChanged)
  Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
  // Where the last press went down, in the area's coordinates.
  Q_PROPERTY(QPointF pressPosition READ pressPosition NOTIFY pressedChanged)

 public:
  explicit HoldArea(QQuickItem* parent = nullptr);
  ~HoldArea() override;

  int holdMs() const { return static_cast<int>(holdMs_); }
  void setHoldMs(int ms);
  bool pressed() const { return gesture_ && gesture_->pressed(); }
  QPointF pressPosition() const { return pressPosition_; }

  // How long before monotonicMs the window system stamped an event, where
  // its stamps count milliseconds of the monotonic clock (32 bits on X);
  // 0 for a stamp further away than limitMs, which is of another base.
  static qint64 stampAge(quint64 stamp, qint64 monotonicMs, qint64 limitMs);

 signals:
  void holdMsChanged();
  void pressedChanged();
  void tapped();
  // The press became a hold.
  void held();
  // The finger lifted after a hold.
  void released();
  // The press ended as neither tap nor release.
  void canceled();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void touchEvent(QTouchEvent* event) override;
  void touchUngrabEvent() override;
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void press(QPointF at, quint64 stamp);
  // The points of a touch on item, one of the area's or the area itself.
  void touch(QQuickItem& item, QTouchEvent& event);
  void cancel();
  void report(HoldGesture::Step step);

  qint64 holdMs_ = HoldGesture::kHoldMs;
  std::unique_ptr<HoldGesture> gesture_;  // made on the first press, on the engine's clock
  QPointF pressPosition_;
  int touchId_ = -1;
};

}  // namespace velaro::app
