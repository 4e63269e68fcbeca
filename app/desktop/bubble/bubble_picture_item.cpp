#include "desktop/bubble/bubble_picture_item.h"

#include <QPainter>
#include <QPainterPath>

namespace velaro::app {

BubblePictureItem::BubblePictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void BubblePictureItem::setImage(const QVariant& image) {
  QImage next = image.value<QImage>();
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
  if (image_.isNull()) return;
  const QRectF box = boundingRect();
  QPainterPath clip;
  clip.addRoundedRect(box, radius_, radius_);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setClipPath(clip);
  const QSizeF drawn =
      QSizeF(image_.size()).scaled(box.size(), fit_ ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
  painter->drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image_);
}

}  // namespace velaro::app
