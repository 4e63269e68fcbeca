/*
 * Folds a message list into chat rows in one pass. Messages that may join collect in a run, which
 * is flushed as an album or as single rows when a message cannot join, the sender changes, the gap
 * is too wide or the list ends. The finished rows can then be indexed by message id.
 */
#include "chat_format/album_grouping.h"

#include <algorithm>
#include <chrono>

#include "models/sticker.h"

namespace velaro::app {
namespace {

constexpr std::chrono::seconds kAlbumGap{300};
constexpr qsizetype kAlbumMinimum = 4;

// A run arrives newest first; an album is reversed so that front(), and with it anchorId(), is its
// oldest message. Shorter runs keep their order, and an empty run adds no row.
void closeRun(QList<models::Message>& run, QList<ChatItem>& rows) {
  if (run.size() < kAlbumMinimum) {
    for (const models::Message& message : run) rows.append(ChatItem{.messages = {message}});
  } else {
    std::ranges::reverse(run);
    rows.append(ChatItem{.messages = run, .album = true});
  }
  run.clear();
}

// The difference is absolute, so the order of the pair does not matter; exactly 300 s still counts
// as near.
bool farApart(const models::Message& a, const models::Message& b) {
  const auto gap = a.at() > b.at() ? a.at() - b.at() : b.at() - a.at();
  return gap > kAlbumGap;
}

}  // namespace

QString defaultSenderKey(const models::Message& message) {
  return message.out() ? QStringLiteral("me") : message.from();
}

bool canJoinAlbum(const models::Message& message) {
  const std::optional<MediaInfo>& media = message.media();
  return media && (media->kind == u"image" || media->kind == u"video") && !models::isStickerMedia(media) &&
         message.reply().isEmpty() && message.burnTtl() <= 0 && !message.burned() && !message.sealed() &&
         message.notice().isEmpty() && !message.recalled() && !message.system();
}

QList<ChatItem> groupAlbums(const QList<models::Message>& messages, const SenderKey& senderOf) {
  QList<ChatItem> rows;
  QList<models::Message> run;
  for (const models::Message& message : messages) {
    if (!canJoinAlbum(message)) {
      closeRun(run, rows);
      rows.append(ChatItem{.messages = {message}});
      continue;
    }
    // Measured from the latest member, not the first: messages at 0, 200, 400 and 600 s make one
    // album.
    if (!run.isEmpty() && (senderOf(run.back()) != senderOf(message) || farApart(run.back(), message)))
      closeRun(run, rows);
    run.append(message);
  }
  // The last run has no later message to close it.
  closeRun(run, rows);
  return rows;
}

ItemPositions itemPositions(const QList<ChatItem>& rows) {
  ItemPositions positions;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    for (const models::Message& message : rows[i].messages) positions.insert(message.id(), {rows[i].anchorId(), i});
  }
  return positions;
}

}  // namespace velaro::app
