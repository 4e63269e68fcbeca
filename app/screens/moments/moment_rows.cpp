/*
 * Turns stored moments into the maps, lists and strings that QML shows, as free functions that
 * keep no state between calls. Likers and comments come from MomentService for the given account,
 * and names come from momentPersonName, so what a row says depends on who is looking. The results
 * are snapshots: a caller builds them again after the account or the moment changes. Comment lines
 * are rich text and are escaped here, while the text and names of a row go out as they are.
 * momentMediaItems also has a side effect, since it asks the video cache for missing frames.
 */
#include "screens/moments/moment_rows.h"

#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "screens/bubble/media_text.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {
namespace {

constexpr qsizetype kRowThumbs = 4;

// Escapes before adding the tags, so markup characters in a name show as text: "a<b" becomes
// "<b>a&lt;b</b>".
QString boldName(const QString& name) {
  return QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>");
}

}  // namespace

// The type is always given as JPEG, without a look at the bytes.
QString momentThumbUrl(const QByteArray& thumb) {
  return thumb.isEmpty() ? QString()
                         : QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(thumb.toBase64());
}

QVariantMap momentAvatar(const models::SubAccount& account, const QString& sid) {
  if (sid == account.sid()) return avatarMap(chat::accountAvatar(account));
  // A linear search of the friends, run after the account's own sid has been ruled out; the first
  // match wins.
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return avatarMap(chat::friendAvatar(*contact));
  }
  // Neither the account nor a friend: there is no stored picture to use, so the sid is the seed
  // and the person's name the label.
  return avatarMap({.seed = sid, .label = moments::momentPersonName(account, sid)});
}

QVariantMap momentRow(const models::SubAccount& account, const models::Moment& moment, models::Time now) {
  using moments::MomentService;
  QVariantList thumbs;
  // mid() copes with fewer than four media. An item without a thumbnail still takes its place as
  // an empty string, so thumbs and extra add up to the media count: 6 media give 4 and 2, 3 media
  // give 3 and 0.
  for (const MediaInfo& item : moment.media.mid(0, kRowThumbs)) thumbs.append(momentThumbUrl(item.thumb));
  const QString unsent = moment.unsent.isEmpty()
                             ? QString()
                             : t(QStringLiteral("{p0} 人未送达，点击重试"),
                                 {{QStringLiteral("p0"), QString::number(moment.unsent.size())}});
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

// Each item is named by momentMediaId from the moment and its index, so the loop must walk the
// media in their stored order.
QVariantList momentMediaItems(const models::Moment& moment, VideoThumbCache& videoThumbs) {
  QVariantList items;
  for (qsizetype index = 0; index < moment.media.size(); ++index) {
    const MediaInfo& item = moment.media[index];
    const bool video = item.kind == u"video";
    QByteArray thumb = item.thumb;
    // A stored thumbnail wins and the cache is left alone. Otherwise ensure() comes first and the
    // bytes are taken as they stand at this moment, possibly still empty; a frame that is finished
    // later shows after the list is built again.
    if (video && thumb.isEmpty()) {
      videoThumbs.ensure(item);
      thumb = videoThumbs.thumbBytes(item);
    }
    items.append(QVariantMap{
        {QStringLiteral("messageId"), moments::momentMediaId(moment, index)},
        {QStringLiteral("thumb"), momentThumbUrl(thumb)},
        {QStringLiteral("video"), video},
        {QStringLiteral("duration"), video ? formatVideoTime(videoThumbs.durationOf(item)) : QString()},
        {QStringLiteral("working"), video && videoThumbs.working(item)}});
  }
  return items;
}

QVariantList momentLinkChips(const QString& text) {
  QVariantList chips;
  for (const moments::MomentLink& link : moments::momentLinks(text))
    chips.append(QVariantMap{{QStringLiteral("url"), link.url}, {QStringLiteral("host"), link.host}});
  return chips;
}

QString momentLikeLabel(const models::SubAccount& account, const models::Moment& moment) {
  // A like record can be present with "on" false, so finding one is not enough to call the moment
  // liked.
  const models::MomentLike* mine = moment.likes.find(account.sid());
  return mine && mine->on ? t(QStringLiteral("取消||赞")) : t(QStringLiteral("赞"));
}

QString momentLikerNames(const models::SubAccount& account, const models::Moment& moment) {
  QStringList names;
  for (const QString& sid : moments::MomentService::likers(account, moment))
    names.append(moments::momentPersonName(account, sid));
  return names.join(QStringLiteral(", "));
}

QVariantList momentCommentRows(const models::SubAccount& account, const models::Moment& moment) {
  QVariantList rows;
  for (const models::MomentComment& comment : moments::MomentService::comments(account, moment)) {
    const QString writer = moments::momentPersonName(account, comment.from);
    QString line;
    if (!comment.re) {
      line = boldName(writer);
    } else {
      const QString target = moments::momentPersonName(account, moments::momentReplyTarget(moment, comment));
      // The reply line comes in pieces marked as name or not, so the names turn bold wherever they
      // stand in the sentence. Both branches escape their piece; a new branch must do so too.
      for (const moments::NamedPiece& piece : moments::momentReplyLine(writer, target))
        line += piece.name ? boldName(piece.text) : piece.text.toHtmlEscaped();
    }
    // The separator and the comment's text are escaped as well, since the line is rich text as a
    // whole: a comment "1<2" ends it as "1&lt;2".
    line += t(QStringLiteral("：||评论")).toHtmlEscaped() + comment.text.toHtmlEscaped();
    rows.append(QVariantMap{{QStringLiteral("cid"), comment.cid}, {QStringLiteral("line"), line}});
  }
  return rows;
}

}  // namespace velaro::app
