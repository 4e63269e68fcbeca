#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace velaro::app::chat {

// Draws the image centred in the box, clipped to its rounded corners:
// covering the box (the longer side cropped), or whole inside it with fit.
inline void paintRoundedImage(QPainter& painter, const QRectF& box, const QImage& image, double radius,
                              bool fit = false) {
  if (image.isNull()) return;
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipPath(clip);
  const QSizeF drawn =
      QSizeF(image.size()).scaled(box.size(), fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
  painter.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), image);
}

}  // namespace velaro::app::chat
