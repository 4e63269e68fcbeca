#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "models/message.h"

// The rows of a chat: runs of four or more plain pictures and videos from
// one sender, each within 300 s of the next, fold into one album row.
namespace velaro::app {

struct ChatItem {
  // One message, or an album of at least four, oldest first.
  QList<models::Message> messages;
  bool album = false;

  // The message's id, or the id of the album's oldest message.
  const QString& anchorId() const { return messages.front().id(); }
};

// Which messages may share a row: "me" for the own ones, the sender's SID
// otherwise.
using SenderKey = std::function<QString(const models::Message&)>;
QString defaultSenderKey(const models::Message& message);

// A picture or video that is not a sticker, a reply, a notice, burning,
// burned, PIN-sealed, recalled or a system message.
bool canJoinAlbum(const models::Message& message);

// Messages newest first in, rows in the same order out.
QList<ChatItem> groupAlbums(const QList<models::Message>& messages, const SenderKey& senderOf = defaultSenderKey);

// For each message id: the anchor id of its row and that row's index.
using ItemPositions = QHash<QString, std::pair<QString, qsizetype>>;
ItemPositions itemPositions(const QList<ChatItem>& rows);

}  // namespace velaro::app
