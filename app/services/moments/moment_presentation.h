#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "media/outbox_entry.h"
#include "models/accounts.h"
#include "models/message.h"

// The rules the moment screens share, desktop and mobile: when a composer
// may publish, which picked files it keeps, how people, audiences and reply
// lines read, the comment length counter, the web addresses of a text, the
// media grid and the media as the viewer takes them.
namespace velaro::app::moments {

// A picked file larger than this is refused.
constexpr qint64 kMaxMomentFileBytes = 209'715'200;

// Some text beyond white space, or at least one picked file.
bool canPublishMoment(const QString& text, qsizetype pickedFiles);

struct MomentPicks {
  QList<media::PickedMedia> kept;
  int oversized = 0;      // each shown as "文件不能超过 200 MB"
  bool overflow = false;  // more were picked than there was room for
};
// Of the first `room` picks: files whose name does not guess an image are
// dropped silently, files over the limit counted; the rest kept in order.
MomentPicks keepMomentPicks(const QList<media::PickedMedia>& picked, qsizetype room);

// "所有好友可见" for a public moment, else how many viewers it has.
QString momentAudienceLabel(const models::Moment& moment);
// What a report of the moment's author says of it: "[朋友圈] " and its text.
QString momentReportMessage(const models::Moment& moment);
// "我" for the account, a friend's display name, else "未知用户".
QString momentPersonName(const models::SubAccount& account, const QString& sid);

struct MomentCounter {
  QString text;  // the count, "/" and the limit
  bool full = false;
};
// Shown from 450 user-perceived characters of a comment; full from 500.
std::optional<MomentCounter> momentCommentCounter(const QString& text);

// Whom a reply answers: the writer of the comment it names, or, when that
// comment is gone, the thread's peer for the author's reply and the author
// otherwise.
QString momentReplyTarget(const models::Moment& moment, const models::MomentComment& comment);

struct NamedPiece {
  QString text;
  bool name = false;
};
// "{p0} 回复 {p1}" in the current language, cut into names and the text
// around them; a translation may put the target first.
QList<NamedPiece> momentReplyLine(const QString& writer, const QString& target);

// The comment field's hint: "评论", or "回复 {p0}" while answering a comment.
QString momentCommentHint(const models::SubAccount& account, const std::optional<models::MomentComment>& replyTo);

struct MomentLink {
  QString url;
  QString host;  // the whole address when it does not parse as one
  qsizetype start = 0;
  qsizetype length = 0;
};
// The web addresses of a text in order: "http://" or "https://" in any case,
// up to white space, "<", ">" or a double quote.
QList<MomentLink> momentLinks(const QString& text);

// A grid of two or more items: 2 columns 220 wide for exactly four, else 3
// columns as wide as the room allows up to 300; square cells 2 apart.
int momentGridColumns(qsizetype items);
double momentGridWidth(int columns, double room);
double momentGridCellSide(int columns, double width);

// The media as messages for the viewer, one per item in order, with the ids
// "<moment id>#<index>"; they are never stored or sent.
QList<models::Message> momentMessages(const models::Moment& moment);
// The id of item `index` among those messages.
QString momentMediaId(const models::Moment& moment, qsizetype index);

// Like toggles in flight, one per account and moment for the whole process;
// begin is false while one runs.
bool beginMomentLike(const models::SubAccount& account, const models::Moment& moment);
void endMomentLike(const models::SubAccount& account, const models::Moment& moment);

}  // namespace velaro::app::moments
