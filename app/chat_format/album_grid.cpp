/*
 * Works out which tiles an album draws and which caption speaks for it, from the message count and
 * list alone.
 */
#include "chat_format/album_grid.h"

#include <algorithm>

namespace velaro::app {

QList<AlbumTile> albumTiles(qsizetype count) {
  QList<AlbumTile> tiles;
  for (qsizetype i = 0; i < std::min(count, kAlbumTiles); ++i) {
    // With 6 messages rest is 6 - 3 = 3, so the fourth tile stands for 3; with 4 it is 1 and more
    // stays 0.
    const qsizetype rest = count - (kAlbumTiles - 1);
    // A fourth tile for one more message is that message's own.
    tiles.append({.index = i, .more = i == kAlbumTiles - 1 && rest > 1 ? rest : 0});
  }
  return tiles;
}

QString albumCaption(const QList<models::Message>& messages) {
  for (const models::Message& message : messages) {
    const QString caption = message.media() ? message.media()->caption.trimmed() : QString();
    if (!caption.isEmpty()) return caption;
  }
  return {};
}

}  // namespace velaro::app
