#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace velaro::app {

// The modules of a text's QR code at error correction level H.
struct QrMatrix {
  int size = 0;             // modules per side; 0 when the text does not encode
  std::vector<bool> dark;   // row by row

  // leastVersion: the smallest QR version to use (0: the smallest that holds the text).
  static QrMatrix encode(const QString& text, int leastVersion = 0);
};

// White over the area, the modules in black centred in it; whole pixels per
// module keep the code sharp, the rest is margin.
void paintQr(QPainter& painter, const QRectF& area, const QrMatrix& matrix);

}  // namespace velaro::app
