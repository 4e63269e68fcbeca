/*
 * Draws a QR code either directly or through a software Gaussian blur. For the blur, the base
 * class paints into an off-screen image, which is turned grey, blurred along rows and then along
 * columns, and drawn over the item. Two one-dimensional passes match a full square kernel up to
 * rounding, with far fewer samples per pixel.
 */
#include "screens/account/blurred_qr_code_item.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace velaro::app {
namespace {

// Weights for the offsets -radius to radius, divided by their sum so that overall brightness is
// kept. Three sigmas cover nearly the whole curve: sigma 2 gives radius 6 and 13 weights.
std::vector<float> gaussianKernel(qreal sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const auto weight = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    kernel[static_cast<std::size_t>(i + radius)] = weight;
    sum += weight;
  }
  for (float& weight : kernel) weight /= sum;
  return kernel;
}

// One pass along rows (horizontal) or columns, over 8-bit grey levels.
QImage blurPass(const QImage& source, const std::vector<float>& kernel, bool horizontal) {
  QImage target(source.size(), QImage::Format_Grayscale8);
  const int radius = static_cast<int>(kernel.size() / 2);
  const int width = source.width();
  const int height = source.height();
  for (int y = 0; y < height; ++y) {
    uchar* out = target.scanLine(y);
    for (int x = 0; x < width; ++x) {
      float value = 0;
      for (int k = -radius; k <= radius; ++k) {
        // Offsets past an edge reuse the edge pixel; unclamped, they would read outside the image.
        const int sx = horizontal ? std::clamp(x + k, 0, width - 1) : x;
        const int sy = horizontal ? y : std::clamp(y + k, 0, height - 1);
        value += kernel[static_cast<std::size_t>(k + radius)] * source.constScanLine(sy)[sx];
      }
      out[x] = static_cast<uchar>(std::clamp(std::lround(value), 0L, 255L));
    }
  }
  return target;
}

}  // namespace

QImage gaussianBlur(const QImage& image, qreal sigma) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // A sigma of 0 would divide by zero in the kernel, and a null image has no pixels to blur.
  if (sigma <= 0 || grey.isNull()) return grey;
  const std::vector<float> kernel = gaussianKernel(sigma);
  return blurPass(blurPass(grey, kernel, true), kernel, false);
}

void BlurredQrCodeItem::setSigma(qreal sigma) {
  if (qFuzzyCompare(sigma, sigma_)) return;
  sigma_ = sigma;
  emit sigmaChanged();
  update();
}

void BlurredQrCodeItem::paint(QPainter* painter) {
  if (sigma_ <= 0) {
    QrCodeItem::paint(painter);
    return;
  }
  // At least 1 by 1, since an item without a size would give a null image that cannot be painted
  // on.
  QImage sharp(std::max(1, static_cast<int>(width())), std::max(1, static_cast<int>(height())),
               QImage::Format_RGB32);
  {
    // Ends with this block, so painting on the image is finished before the blur reads it.
    QPainter onImage(&sharp);
    QrCodeItem::paint(&onImage);
  }
  painter->drawImage(boundingRect(), gaussianBlur(sharp, sigma_));
}

}  // namespace velaro::app

#include "moc_blurred_qr_code_item.cpp"
