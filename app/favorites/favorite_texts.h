#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "models/favorites.h"
#include "models/times.h"
#include "services/favorites/favorite_service.h"

// The short texts the favorites lists and pages show of a favorite.
namespace velaro::app::favorites {

// A kind filter as the filter rows show it: its key, and its label
// through t.
struct FavFilterEntry {
  FavFilter filter;
  QString key;
  QString label;
};
// Every filter, in the order of the filter rows.
QList<FavFilterEntry> favFilterEntries();
// The filter of the key; none for any other text.
std::optional<FavFilter> favFilterOfKey(const QString& key);

// "今天", "昨天", else the date ("{p0}年{p1}月{p2}日"), by local calendar days.
QString favDateLabel(models::Time at, models::Time now);
// The host of the text's first link, without "www."; empty without one.
QString favLinkDomain(const QString& text);
// The favorite as one line of a list.
QString favSummary(const models::FavItem& item);
// A favorite's picture: the first media item's thumbnail of a picture,
// video or album, the first image's of a note; empty for the others.
QByteArray favPicture(const models::FavItem& item);
// Where the favorite came from and when it was made: the sender, the chat
// when it differs, the date.
QString favOriginLine(const models::FavItem& item, models::Time now);
// The sender and the chat of the favorite's source, joined by " · "; empty
// without a source.
QString favSourceLine(const models::FavItem& item);
// A favorite's menu, each entry its label, icon and whether it destroys:
// "转发" when it can be forwarded, then "删除".
QVariantList favMenuEntries(bool forwardable);

}  // namespace velaro::app::favorites
