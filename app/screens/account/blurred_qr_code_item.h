#pragma once

#include <QtQml/qqmlregistration.h>

#include "screens/cards/qr_code_item.h"

namespace velaro::app {

// A QR code drawn through a Gaussian blur of the given sigma (0: sharp),
// so that a code that may no longer be used cannot be scanned.
class BlurredQrCodeItem : public QrCodeItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(BlurredQrCode)
  Q_PROPERTY(qreal sigma READ sigma WRITE setSigma NOTIFY sigmaChanged)

 public:
  explicit BlurredQrCodeItem(QQuickItem* parent = nullptr) : QrCodeItem(parent) {}

  qreal sigma() const { return sigma_; }
  void setSigma(qreal sigma);
  void paint(QPainter* painter) override;

 signals:
  void sigmaChanged();

 private:
  qreal sigma_ = 0;
};

// The image blurred with a Gaussian of the sigma in both directions, edges
// extended.
QImage gaussianBlur(const QImage& image, qreal sigma);

}  // namespace velaro::app
