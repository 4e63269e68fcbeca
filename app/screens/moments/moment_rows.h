#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "media/video_thumb_cache.h"
#include "models/accounts.h"

// How the moment screens hand pictures and faces to QML.
namespace velaro::app {

// A stored thumbnail as a data URL the QML Image decodes off the UI thread;
// empty without one.
QString momentThumbUrl(const QByteArray& thumb);
// The face of the account itself, a friend, or a stranger's letter, as the
// QML ChatAvatar takes it.
QVariantMap momentAvatar(const models::SubAccount& account, const QString& sid);
// A moment as a row of a list: id, author, avatar, name, own, text, time,
// likes, comments (counts), thumbs (up to four data URLs), extra (media
// beyond four), unsent (the undelivered line, or empty).
QVariantMap momentRow(const models::SubAccount& account, const models::Moment& moment, models::Time now);

// The parts a moment's full view shows, on the desktop's pane and in the
// mobile tile alike.
// Each item: thumb (a data URL or empty), video, duration, working (a
// video's frame is still being made). Videos without a thumbnail of their
// own get a frame from the cache, which is asked for it here.
QVariantList momentMediaItems(const models::Moment& moment, VideoThumbCache& videoThumbs);
// Each: url, host.
QVariantList momentLinkChips(const QString& text);
// "取消||赞" while the account likes it, else "赞".
QString momentLikeLabel(const models::SubAccount& account, const models::Moment& moment);
// The likers' names joined by ", "; empty for none.
QString momentLikerNames(const models::SubAccount& account, const models::Moment& moment);
// Each comment: cid, line (rich text: names bold, the rest escaped).
QVariantList momentCommentRows(const models::SubAccount& account, const models::Moment& moment);

}  // namespace velaro::app
