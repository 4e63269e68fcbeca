/*
 * Keeps decoded pictures within a byte budget and decodes image bytes down to a drawing width. The
 * hash and the use list hold the same keys, and bytes_ is the sum of the entries' sizes, so all
 * three must change together.
 */
#include "screens/bubble/picture_cache.h"

#include <QBuffer>
#include <QImageReader>

namespace velaro::app {

std::optional<QImage> PictureCache::find(const QString& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // Splicing moves the node without invalidating the iterator stored in the entry.
  uses_.splice(uses_.end(), uses_, found->use);
  return found->picture;
}

void PictureCache::remove(const QString& key) {
  const auto old = entries_.find(key);
  if (old == entries_.end()) return;
  bytes_ -= old->picture.sizeInBytes();
  uses_.erase(old->use);
  entries_.erase(old);
}

void PictureCache::put(const QString& key, QImage picture) {
  // Keeps a replaced picture from being counted twice; a null or oversized replacement therefore
  // still drops the old one.
  remove(key);
  const qint64 size = picture.sizeInBytes();
  if (picture.isNull() || size > maxBytes_) return;
  while (bytes_ + size > maxBytes_ && !uses_.empty()) {
    const auto oldest = entries_.find(uses_.front());
    bytes_ -= oldest->picture.sizeInBytes();
    entries_.erase(oldest);
    uses_.pop_front();
  }
  uses_.push_back(key);
  entries_.insert(key, Entry{std::move(picture), std::prev(uses_.end())});
  bytes_ += size;
}

QImage decodePicture(const QByteArray& bytes, int width) {
  QByteArray data = bytes;
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  // Decoders that can scale while decoding (JPEG) never build the full image.
  if (size.isValid() && size.width() > width && width > 0) {
    // The extra pixel of height makes width the limit: 1000 x 500 at width 100 fits a 100 x 51 box
    // as 100 x 50.
    reader.setScaledSize(size.scaled(width, size.height() * width / size.width() + 1, Qt::KeepAspectRatio));
  }
  QImage picture = reader.read();
  // Catches what the scaling above missed, such as a stored 500 x 1000 picture that rotation makes
  // 1000 wide when width is 600.
  if (!picture.isNull() && width > 0 && picture.width() > width) {
    picture = picture.scaledToWidth(width, Qt::SmoothTransformation);
  }
  return picture;
}

}  // namespace velaro::app
