#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <list>
#include <optional>

namespace velaro::app {

// The pictures the bubbles of a list show, decoded at the size they are
// drawn at, the most recently used kept within a bound of memory. A bubble
// that scrolls back into view finds its picture here, or loads it again.
class PictureCache {
 public:
  static constexpr qint64 kDefaultBytes = 48LL * 1024 * 1024;

  explicit PictureCache(qint64 maxBytes = kDefaultBytes) : maxBytes_(maxBytes) {}

  // The picture under the key, now the most recently used.
  std::optional<QImage> find(const QString& key);
  bool contains(const QString& key) const { return entries_.contains(key); }
  // Drops the least recently used pictures while more than the bound is held;
  // a picture larger than the bound alone is not kept.
  void put(const QString& key, QImage picture);
  void remove(const QString& key);
  qint64 bytes() const { return bytes_; }

 private:
  struct Entry {
    QImage picture;
    std::list<QString>::iterator use;
  };
  qint64 maxBytes_;
  qint64 bytes_ = 0;
  std::list<QString> uses_;  // least recently used first
  QHash<QString, Entry> entries_;
};

// The picture in the bytes, decoded no wider than width pixels (its own
// size when smaller); a null image when the bytes are no picture.
QImage decodePicture(const QByteArray& bytes, int width);

}  // namespace velaro::app
