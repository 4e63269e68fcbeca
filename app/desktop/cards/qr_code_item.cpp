/*
 * Encodes a text as a QR symbol once, when it changes, and paints the stored modules on each
 * repaint. setText fills a square, row-major grid of flags, and paint only reads it. Empty text or
 * a failed encoding leaves the grid size at 0, which paints as a plain white area.
 */
#include "desktop/cards/qr_code_item.h"

#include <qrencode.h>

#include <QPainter>
#include <cmath>
#include <memory>

namespace velaro::app {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  size_ = 0;
  dark_.clear();
  const QByteArray bytes = text.toUtf8();
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      text.isEmpty() ? nullptr : QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_H), &QRcode_free);
  if (code) {
    size_ = code->width;
    dark_.resize(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_));
    // Bit 0 of each libqrencode byte is the module's colour, set for dark; the other bits describe
    // its role and are dropped.
    for (std::size_t i = 0; i < dark_.size(); ++i) dark_[i] = (code->data[i] & 1) != 0;
  }
  emit textChanged();
  update();
}

void QrCodeItem::paint(QPainter* painter) {
  painter->fillRect(boundingRect(), Qt::white);
  if (size_ == 0) return;
  // Whole pixels per module keep the code sharp; the rest is margin.
  const qreal full = std::min(width(), height());
  // A 200 by 200 item with 33 modules gets 6-pixel modules: 198 pixels drawn, 1 left on each side.
  // The floor of 1 also means an item smaller than the symbol is overdrawn.
  const qreal side = std::max(1.0, std::floor(full / size_));
  const qreal left = (width() - side * size_) / 2;
  const qreal top = (height() - side * size_) / 2;
  painter->setPen(Qt::NoPen);
  painter->setBrush(Qt::black);
  for (int row = 0; row < size_; ++row) {
    for (int column = 0; column < size_; ++column) {
      if (dark_[static_cast<std::size_t>(row * size_ + column)])
        painter->drawRect(QRectF(left + column * side, top + row * side, side, side));
    }
  }
}

}  // namespace velaro::app
