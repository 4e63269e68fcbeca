/*
 * Draws a glyph into an off-screen picture, recolours it there and copies the result to the item.
 * Text and pixel size also fix the implicit size through the font's metrics, while a new colour
 * needs only a repaint.
 */
#include "chat/ink_glyph_item.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <cmath>

namespace velaro::app {

InkGlyphItem::InkGlyphItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  resize();
}

QFont InkGlyphItem::font() const {
  QFont font;
  font.setPixelSize(pixelSize_);
  return font;
}

void InkGlyphItem::resize() {
  const QFontMetricsF metrics(font());
  setImplicitSize(std::ceil(metrics.horizontalAdvance(text_)), std::ceil(metrics.height()));
}

void InkGlyphItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  resize();
  emit textChanged();
  update();
}

void InkGlyphItem::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  emit colorChanged();
  update();
}

// Sizes below 1 are ignored and the old one stays, as QFont takes only positive pixel sizes.
void InkGlyphItem::setPixelSize(int size) {
  if (size == pixelSize_ || size <= 0) return;
  pixelSize_ = size;
  resize();
  emit textChanged();
  update();
}

void InkGlyphItem::paint(QPainter* painter) {
  const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  // In device pixels, for sharp edges: 20 units at a ratio of 1.5 make 30. At least 1 by 1, since
  // a QImage without area is null and cannot be painted on.
  const QSize size(std::max(1, static_cast<int>(std::ceil(width() * scale))),
                   std::max(1, static_cast<int>(std::ceil(height() * scale))));
  QImage glyph(size, QImage::Format_ARGB32_Premultiplied);
  glyph.setDevicePixelRatio(scale);
  // A new QImage holds undefined pixels, and leftover alpha would be coloured below.
  glyph.fill(Qt::transparent);
  QPainter ink(&glyph);
  ink.setFont(font());
  ink.setPen(Qt::black);
  ink.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, text_);
  // The glyph's coverage alone, filled with the colour.
  ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // A pixel the glyph half covers gets the colour at half its opacity, so edges stay smooth.
  ink.fillRect(QRectF(0, 0, width(), height()), color_);
  ink.end();
  painter->drawImage(QRectF(0, 0, width(), height()), glyph);
}

}  // namespace velaro::app
