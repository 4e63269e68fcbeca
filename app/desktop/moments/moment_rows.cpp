/*
 * Turns stored moments into the plain maps and strings QML reads. momentRow builds one list row
 * and calls the other two functions for its pictures and its author's face. Nothing is cached:
 * likes, comments and names are taken from the account on each call, so a row is a snapshot.
 */
#include "desktop/moments/moment_rows.h"

#include <algorithm>

#include "chat/avatars.h"
#include "chat_format/time_labels.h"
#include "desktop/chat/avatar_map.h"
#include "l10n/localisation.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {
namespace {

constexpr qsizetype kRowThumbs = 4;

}  // namespace

QString momentThumbUrl(const QByteArray& thumb) {
  return thumb.isEmpty() ? QString()
                         : QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumb.toBase64());
}

QVariantMap momentAvatar(const models::SubAccount& account, const QString& sid) {
  // The account's own sid is checked before the friends, so its own moments show its own face.
  if (sid == account.sid()) return avatarMap(chat::accountAvatar(account));
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return avatarMap(chat::friendAvatar(*contact));
  }
  // Neither the account nor a friend: the sid is the seed and the person's name the label, with no
  // picture set.
  return avatarMap({.seed = sid, .label = moments::momentPersonName(account, sid)});
}

QVariantMap momentRow(const models::SubAccount& account, const models::Moment& moment, models::Time now) {
  using moments::MomentService;
  QVariantList thumbs;
  // mid() stops at the end of the list, so two pictures give two thumbs.
  for (const MediaInfo& item : moment.media.mid(0, kRowThumbs)) thumbs.append(momentThumbUrl(item.thumb));
  const QString unsent = moment.unsent.isEmpty()
                             ? QString()
                             : t(QStringLiteral("{p0} 人未送达，点击重试"),
                                 {{QStringLiteral("p0"), QString::number(moment.unsent.size())}});
  // With six media, thumbs holds four entries and extra is 2; with three, max() keeps extra at 0
  // instead of -1.
  return {
      {QStringLiteral("id"), moment.id},
      {QStringLiteral("author"), moment.author},
      {QStringLiteral("avatar"), momentAvatar(account, moment.author)},
      {QStringLiteral("name"), moments::momentPersonName(account, moment.author)},
      {QStringLiteral("own"), moment.outgoing},
      {QStringLiteral("text"), moment.text},
      {QStringLiteral("time"), formatTime(moment.at, now)},
      {QStringLiteral("likes"), MomentService::likers(account, moment).size()},
      {QStringLiteral("comments"), MomentService::comments(account, moment).size()},
      {QStringLiteral("thumbs"), thumbs},
      {QStringLiteral("extra"), std::max<qsizetype>(0, moment.media.size() - kRowThumbs)},
      {QStringLiteral("unsent"), unsent},
  };
}

}  // namespace velaro::app
