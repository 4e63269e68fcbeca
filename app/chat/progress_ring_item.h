#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace velaro::app::chat {

// A ring filled clockwise from the top to a fraction (QML "ProgressRing"),
// the determinate form of an upload's progress; the spinning form is the
// style's busy indicator.
class ProgressRingItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ProgressRing)
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)

 public:
  explicit ProgressRingItem(QQuickItem* parent = nullptr);

  double progress() const { return progress_; }
  void setProgress(double progress);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double width);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  double progress_ = 0;
  QColor color_ = Qt::white;
  double strokeWidth_ = 2.5;
};

}  // namespace velaro::app::chat
