/*
 * Paints a decoded image with rounded corners in a QML item. Each setter returns early on an
 * unchanged value, and otherwise stores it, schedules a repaint and emits the one signal all
 * properties share.
 */
#include "screens/bubble/bubble_picture_item.h"

#include <QQuickWindow>

#include "chat/rounded_image.h"

namespace velaro::app {

BubblePictureItem::BubblePictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void BubblePictureItem::setImage(const QVariant& image) {
  QImage next = image.value<QImage>();
  // cacheKey() identifies the image data without comparing pixels, so a copy of the same QImage
  // counts as unchanged.
  if (next.cacheKey() == image_.cacheKey() && next.isNull() == image_.isNull()) return;
  image_ = std::move(next);
  update();
  emit imageChanged();
}

void BubblePictureItem::setFit(bool fit) {
  if (fit == fit_) return;
  fit_ = fit;
  update();
  emit imageChanged();
}

void BubblePictureItem::setRadius(double radius) {
  if (radius == radius_) return;
  radius_ = radius;
  update();
  emit imageChanged();
}

void BubblePictureItem::setLargestScale(double scale) {
  if (scale == largestScale_) return;
  largestScale_ = scale;
  update();
  emit imageChanged();
}

void BubblePictureItem::paint(QPainter* painter) {
  QRectF box = boundingRect();
  if (fit_ && largestScale_ > 0 && !image_.isNull()) {
    const double pixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF largest = QSizeF(image_.size()) * (largestScale_ / pixelRatio);
    // A 100 by 50 picture with scale 3 at ratio 1.5 may reach 200 by 100, so a 300 by 300 box
    // shrinks to that around its centre. If either side fills the box, fitting already keeps
    // within the bound.
    if (largest.width() < box.width() && largest.height() < box.height()) {
      box = QRectF(box.center() - QPointF(largest.width() / 2, largest.height() / 2), largest);
    }
  }
  chat::paintRoundedImage(*painter, box, image_, radius_, fit_);
}

}  // namespace velaro::app

#include "moc_bubble_picture_item.cpp"
