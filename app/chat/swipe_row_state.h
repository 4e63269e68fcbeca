#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// A list row that slides aside to show its action buttons: 80 px per
// button, the destructive one last. Drags move it with the finger; a fling
// faster than 300 px/s decides by its direction, a slow release by whether
// more than half the strip shows. Only one row of the process is open: one
// opening closes the one open before.
class SwipeRowState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The buttons besides the destructive one.
  Q_PROPERTY(int extraActions READ extraActions WRITE setExtraActions NOTIFY changed)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY changed)
  // 0 closed .. 1 fully open.
  Q_PROPERTY(qreal value READ value NOTIFY changed)
  Q_PROPERTY(qreal stripWidth READ stripWidth NOTIFY changed)
  Q_PROPERTY(bool dragging READ dragging NOTIFY changed)

 public:
  static constexpr qreal kButtonWidth = 80;
  static constexpr qreal kFling = 300;

  explicit SwipeRowState(QObject* parent = nullptr);
  ~SwipeRowState() override;

  int extraActions() const { return extra_; }
  void setExtraActions(int count);
  bool rightToLeft() const { return rtl_; }
  void setRightToLeft(bool rtl);
  qreal value() const { return value_; }
  qreal stripWidth() const { return (extra_ + 1) * kButtonWidth; }
  bool dragging() const { return dragging_; }
  bool isOpen() const { return open() == this; }

  // A horizontal drag moved by delta pixels.
  Q_INVOKABLE void drag(qreal delta);
  // The drag ended at this horizontal velocity (px/s).
  Q_INVOKABLE void end(qreal velocity);
  Q_INVOKABLE void openRow();
  Q_INVOKABLE void close();

  // The row open now, if any.
  static SwipeRowState* open();
  // Another row opened (or the open one closed): this one closes.
  void otherOpened();

 signals:
  void changed();

 private:
  void setValue(qreal value);

  int extra_ = 0;
  bool rtl_ = false;
  qreal value_ = 0;
  bool dragging_ = false;
};

}  // namespace velaro::app
