/*
 * Encodes again as soon as the text or the least version really changes, so painting only draws
 * stored modules. Both setters emit the same signal, since either can change the module count.
 */
#include "screens/cards/qr_code_item.h"

#include <QPainter>

namespace velaro::app {

QrCodeItem::QrCodeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void QrCodeItem::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  matrix_ = QrMatrix::encode(text_, leastVersion_);
  emit textChanged();
  update();
}

void QrCodeItem::setLeastVersion(int version) {
  if (version == leastVersion_) return;
  leastVersion_ = version;
  matrix_ = QrMatrix::encode(text_, leastVersion_);
  emit textChanged();
  update();
}

void QrCodeItem::paint(QPainter* painter) { paintQr(*painter, boundingRect(), matrix_); }

}  // namespace velaro::app

#include "moc_qr_code_item.cpp"
