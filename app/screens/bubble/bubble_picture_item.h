#pragma once

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

namespace velaro::app {

// A picture already decoded by a bubble's model (QML "BubblePicture"): it
// covers the item, or with fit it is drawn whole inside it, clipped to the
// rounded box. Painted, so the clip holds with the software renderer too.
// A fit picture with a largest scale is drawn at most that many times its
// own size (one picture pixel to one screen pixel), so it is never blown up
// past it.
class BubblePictureItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(BubblePicture)
  // A QImage; anything else draws nothing.
  Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
  Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY imageChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY imageChanged)
  Q_PROPERTY(double largestScale READ largestScale WRITE setLargestScale NOTIFY imageChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY imageChanged)

 public:
  explicit BubblePictureItem(QQuickItem* parent = nullptr);

  QVariant image() const { return QVariant(image_); }
  void setImage(const QVariant& image);
  bool fit() const { return fit_; }
  void setFit(bool fit);
  double radius() const { return radius_; }
  void setRadius(double radius);
  // 0: no bound.
  double largestScale() const { return largestScale_; }
  void setLargestScale(double scale);
  bool ready() const { return !image_.isNull(); }

  void paint(QPainter* painter) override;

 signals:
  void imageChanged();

 private:
  QImage image_;
  bool fit_ = false;
  double radius_ = 0;
  double largestScale_ = 0;
};

}  // namespace velaro::app
