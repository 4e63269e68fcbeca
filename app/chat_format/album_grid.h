#pragma once

#include <QList>
#include <QString>

#include "models/message.h"

// What an album row draws of its messages: at most four tiles, the fourth
// standing for the rest, and one caption for the whole album.
namespace velaro::app {

struct AlbumTile {
  qsizetype index = 0;  // the message it opens
  qsizetype more = 0;   // how many messages it stands for; 0 for its own alone
  bool operator==(const AlbumTile&) const = default;
};

inline constexpr qsizetype kAlbumTiles = 4;

QList<AlbumTile> albumTiles(qsizetype count);

// The first caption that is not blank, trimmed; empty when there is none.
QString albumCaption(const QList<models::Message>& messages);

}  // namespace velaro::app
