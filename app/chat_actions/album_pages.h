#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>

#include "chat_actions/viewer_actions.h"
#include "models/message.h"

namespace velaro::app {

// What an album page shows and what its host lets it do. Missing actions
// hide their menu entries.
struct AlbumPageRequest {
  QList<models::Message> messages;  // never empty, every one with media
  QString senderName;
  int initial = 0;  // clamped
  MediaBytesOpener open;
  // Opens the message in the media viewer above the page; leave closes the
  // page under it.
  std::function<void(models::Message, std::function<void()> leave)> openItem;
  std::function<void()> forwardAll;
  // What "保存全部" saves; empty: no such entry.
  QList<models::Message> saveable;
  // true once the album was deleted: the page closes.
  std::function<QCoro::Task<bool>()> remove;
};

// Where album pages are shown; the chats hand their albums to it.
class AlbumPages {
 public:
  virtual ~AlbumPages() = default;
  virtual QCoro::Task<void> showAlbumPage(AlbumPageRequest request) = 0;
};

}  // namespace velaro::app
