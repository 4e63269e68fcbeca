/*
 * Turns a text into a grid of booleans through libqrencode and draws that grid. A size of zero is
 * the one sign of "nothing encoded" that passes between the two steps.
 */
#include "screens/cards/qr_matrix.h"

#include <qrencode.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace velaro::app {

QrMatrix QrMatrix::encode(const QString& text, int leastVersion) {
  QrMatrix matrix;
  if (text.isEmpty()) return matrix;
  const QByteArray bytes = text.toUtf8();
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(bytes.constData(), leastVersion, QR_ECLEVEL_H), &QRcode_free);
  if (!code) return matrix;
  matrix.size = code->width;
  matrix.dark.resize(static_cast<std::size_t>(matrix.size) * static_cast<std::size_t>(matrix.size));
  // libqrencode keeps a module's colour in bit 0; its other bits tell the kind of module and must
  // be masked off.
  for (std::size_t i = 0; i < matrix.dark.size(); ++i) matrix.dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

void paintQr(QPainter& painter, const QRectF& area, const QrMatrix& matrix) {
  painter.fillRect(area, Qt::white);
  if (matrix.size == 0) return;
  const int size = matrix.size;
  const qreal full = std::min(area.width(), area.height());
  // With 37 modules in a square of 195, floor(195 / 37) makes each 5 wide, 185 in all, which
  // leaves a margin of 5 on each side.
  const qreal side = std::max(1.0, std::floor(full / size));
  const qreal left = area.left() + (area.width() - side * size) / 2;
  const qreal top = area.top() + (area.height() - side * size) / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      if (matrix.dark[static_cast<std::size_t>(row * size + column)])
        painter.drawRect(QRectF(left + column * side, top + row * side, side, side));
    }
  }
}

}  // namespace velaro::app
