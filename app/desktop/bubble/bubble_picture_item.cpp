/*
 * Holds picture, fit and radius for a painted item; a setter that sees a real change schedules a
 * repaint and emits the one shared signal.
 */
#include "desktop/bubble/bubble_picture_item.h"

#include "chat/rounded_image.h"

namespace velaro::app {

BubblePictureItem::BubblePictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void BubblePictureItem::setImage(const QVariant& image) {
  QImage next = image.value<QImage>();
  // Cache keys are compared, not pixels: a shared copy of the same image costs no repaint.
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

void BubblePictureItem::paint(QPainter* painter) {
  chat::paintRoundedImage(*painter, boundingRect(), image_, radius_, fit_);
}

}  // namespace velaro::app
