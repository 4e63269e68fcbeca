/*
 * Serves the viewer's items as list rows from a fixed set of entries. Thumbnails are decoded in
 * data and kept by message id, so a redraw reuses them while the cache holds them, and setCurrent
 * moves the highlight.
 */
#include "viewers/viewer_strip_list_model.h"

#include <QImage>

namespace velaro::app {

ViewerStripListModel::ViewerStripListModel(QList<ViewerEntry> entries, int current, QObject* parent)
    : QAbstractListModel(parent), entries_(std::move(entries)), current_(current) {}

int ViewerStripListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant ViewerStripListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const models::Message& message = entries_[index.row()].message;
  const MediaInfo media = message.media().value_or(MediaInfo{});
  switch (role) {
    case IdRole:
      return message.id();
    case KindRole:
      return media.kind;
    case CurrentRole:
      return index.row() == current_;
    case ThumbRole: {
      // A QImage is returned even when there is none, so the role keeps one type.
      if (media.thumb.isEmpty()) return QVariant(QImage());
      if (std::optional<QImage> kept = thumbs_.find(message.id())) return QVariant(*kept);
      QImage thumb = decodePicture(media.thumb, kThumbPixels);
      thumbs_.put(message.id(), thumb);
      return QVariant(thumb);
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> ViewerStripListModel::roleNames() const {
  return {{IdRole, "messageId"}, {KindRole, "kind"}, {CurrentRole, "current"}, {ThumbRole, "thumb"}};
}

void ViewerStripListModel::setCurrent(int row) {
  if (row == current_) return;
  const int before = current_;
  // Stored before the signals because views read data again in response. Moving from 2 to 5
  // refreshes those rows for CurrentRole alone, leaving their thumbnails be.
  current_ = row;
  emit dataChanged(index(before), index(before), {CurrentRole});
  emit dataChanged(index(row), index(row), {CurrentRole});
}

}  // namespace velaro::app

#include "moc_viewer_strip_list_model.cpp"
