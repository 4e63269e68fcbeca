#include "chat/rounded_picture_item.h"

#include <QBuffer>
#include <QImageReader>

#include "chat/rounded_image.h"

namespace velaro::app::chat {

RoundedPictureItem::RoundedPictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void RoundedPictureItem::setBytes(const QByteArray& bytes) {
  if (bytes == bytes_) return;
  bytes_ = bytes;
  decode();
  emit sourceChanged();
}

void RoundedPictureItem::setFile(const QString& file) {
  if (file == file_) return;
  file_ = file;
  decode();
  emit sourceChanged();
}

void RoundedPictureItem::setMaxSide(int side) {
  if (side == maxSide_) return;
  maxSide_ = side;
  decode();
  emit sourceChanged();
}

void RoundedPictureItem::setCornerRadius(double radius) {
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  update();
  emit cornerRadiusChanged();
}

namespace {

// Vector pictures are drawn at a size that stays sharp at every size shown.
constexpr int kVectorSize = 256;

QImage read(QImageReader& reader, int maxSide) {
  if (reader.format() == "svg") {
    reader.setScaledSize(reader.size().scaled(kVectorSize, kVectorSize, Qt::KeepAspectRatio));
  } else if (maxSide > 0) {
    // A picture that does not say its size, or says a larger one, is not
    // decoded at all; the allocation cap holds for one that lies.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide) return {};
    reader.setAllocationLimit(maxSide * maxSide * 4 / (1024 * 1024) + 1);
  }
  return reader.read();
}

}  // namespace

void RoundedPictureItem::decode() {
  const bool wasReady = ready();
  QBuffer buffer(&bytes_);
  QImageReader reader;
  if (!bytes_.isEmpty()) {
    reader.setDevice(&buffer);
  } else {
    reader.setFileName(file_);
  }
  image_ = bytes_.isEmpty() && file_.isEmpty() ? QImage() : read(reader, maxSide_);
  if (ready() != wasReady) emit readyChanged();
  update();
}

void RoundedPictureItem::paint(QPainter* painter) {
  paintRoundedImage(*painter, boundingRect(), image_, cornerRadius_);
}

}  // namespace velaro::app::chat

#include "moc_rounded_picture_item.cpp"
