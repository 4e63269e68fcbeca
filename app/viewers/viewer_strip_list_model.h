#pragma once

#include <QAbstractListModel>
#include <QList>

#include "chat_actions/viewer_actions.h"
#include "screens/bubble/picture_cache.h"

namespace velaro::app {

// The media viewer's strip of thumbnails, one row per item. Thumbnails are
// the messages' embedded ones, decoded when a row is first drawn and kept
// within a small bound; moving to another item changes two rows.
class ViewerStripListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // Drawn 52 px wide; decoded for screens of up to twice that density.
  static constexpr int kThumbPixels = 104;

  enum Role {
    IdRole = Qt::UserRole + 1,  // the message id
    KindRole,                   // "image" or "video"
    CurrentRole,                // bool: the item the viewer shows
    ThumbRole,                  // the embedded thumbnail (a QImage; null for none)
  };

  ViewerStripListModel(QList<ViewerEntry> entries, int current, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setCurrent(int row);

 private:
  QList<ViewerEntry> entries_;
  int current_;
  mutable PictureCache thumbs_{8LL * 1024 * 1024};
};

}  // namespace velaro::app
