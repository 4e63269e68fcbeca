#pragma once

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

namespace velaro::app {

// A picture already decoded by a bubble's model (QML "BubblePicture"): it
// covers the item, or with fit it is drawn whole inside it, clipped to the
// rounded box. Painted, so the clip holds with the software renderer too.
class BubblePictureItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(BubblePicture)
  // A QImage; anything else draws nothing.
  Q_PROPERTY(QVariant image READ image WRITE setImage NOTIFY imageChanged)
  Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY imageChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY imageChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY imageChanged)

 public:
  explicit BubblePictureItem(QQuickItem* parent = nullptr);

  QVariant image() const { return QVariant(image_); }
  void setImage(const QVariant& image);
  bool fit() const { return fit_; }
  void setFit(bool fit);
  double radius() const { return radius_; }
  void setRadius(double radius);
  bool ready() const { return !image_.isNull(); }

  void paint(QPainter* painter) override;

 signals:
  void imageChanged();

 private:
  QImage image_;
  bool fit_ = false;
  double radius_ = 0;
};

}  // namespace velaro::app
