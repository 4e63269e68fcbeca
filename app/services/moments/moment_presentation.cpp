/*
 * Turns moments, comments and picked files into what the moment screens show: labels, counters,
 * reply lines, links, grid sizes and viewer messages. Apart from the like guard, the functions
 * work from their arguments and the current translation and remember no moment between calls. The
 * guard shares one process-wide set of running toggles, so a beginMomentLike that returned true
 * needs its endMomentLike, on failure too, or that like stays blocked until the process ends.
 */
#include "services/moments/moment_presentation.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <algorithm>

#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "services/moments/moment_service.h"

namespace velaro::app::moments {
namespace {

constexpr qsizetype kCounterFrom = 450;
constexpr double kFourGridWidth = 220;
constexpr double kMaxGridWidth = 300;
constexpr double kGridGap = 2;

// Counts what a reader sees as characters, not UTF-16 units: an emoji joined from several code
// points counts once. The finder returns -1 past the end, so empty text gives 0.
qsizetype momentGraphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() != -1) ++count;
  return count;
}

// Built at first use and shared by begin and end. It has no lock, so both must be called on the
// same thread.
QSet<QString>& momentLikesRunning() {
  static QSet<QString> running;
  return running;
}

// The author belongs in the key because a moment is identified by id and author together, and the
// uid keeps two accounts liking the same moment apart.
QString momentLikeKey(const models::SubAccount& account, const models::Moment& moment) {
  return account.keys.uid + u'/' + moment.author + u'/' + moment.id;
}

}  // namespace

bool canPublishMoment(const QString& text, qsizetype pickedFiles) {
  return !text.trimmed().isEmpty() || pickedFiles > 0;
}

MomentPicks keepMomentPicks(const QList<media::PickedMedia>& picked, qsizetype room) {
  MomentPicks picks;
  picks.overflow = picked.size() > room;
  // The cut comes before the type check, so a pick that is no image still uses up room: with room
  // 2 and a.txt, b.png, c.png, only b.png is kept and overflow is set.
  for (const media::PickedMedia& file : picked.first(std::min(room, picked.size()))) {
    if (!guessMime(file.name).toLower().startsWith(u"image/")) continue;
    if (file.size > kMaxMomentFileBytes) {
      ++picks.oversized;
      continue;
    }
    picks.kept.append(file);
  }
  return picks;
}

QString momentAudienceLabel(const models::Moment& moment) {
  if (moment.isPublic) return t(QStringLiteral("所有好友可见"));
  return t(QStringLiteral("{p0} 人可见"), {{QStringLiteral("p0"), QString::number(moment.viewers.size())}});
}

QString momentReportMessage(const models::Moment& moment) {
  return (QStringLiteral("[") + t(QStringLiteral("朋友圈")) + QStringLiteral("] ") + moment.text.trimmed()).trimmed();
}

QString momentPersonName(const models::SubAccount& account, const QString& sid) {
  if (sid == account.sid()) return t(QStringLiteral("我"));
  const QString unknown = t(QStringLiteral("未知用户"));
  for (const FriendPtr& contact : account.friends) {
    if (contact->sid == sid) return contact->displayName(unknown);
  }
  return unknown;
}

std::optional<MomentCounter> momentCommentCounter(const QString& text) {
  const qsizetype count = momentGraphemeCount(text);
  // At 449 characters there is no counter, at 450 it reads "450/500", and from 500 on full is set
  // while the number keeps rising.
  if (count < kCounterFrom) return std::nullopt;
  return MomentCounter{.text = QString::number(count) + u'/' + QString::number(MomentService::kMaxComment),
                       .full = count >= MomentService::kMaxComment};
}

QString momentReplyTarget(const models::Moment& moment, const models::MomentComment& comment) {
  for (const models::MomentComment& listed : moment.comments) {
    if (comment.re && listed.cid == *comment.re) return listed.from;
  }
  return comment.from == moment.author ? comment.peer : moment.author;
}

QList<NamedPiece> momentReplyLine(const QString& writer, const QString& target) {
  static const QRegularExpression placeholder(QStringLiteral("\\{p([01])\\}"));
  // Fetched without values so that the placeholders are still there to cut at. The names are never
  // scanned themselves, so a name that contains "{p1}" is shown as it is.
  const QString line = t(QStringLiteral("{p0} 回复 {p1}"));
  QList<NamedPiece> pieces;
  qsizetype from = 0;
  for (const QRegularExpressionMatch& match : placeholder.globalMatch(line)) {
    // Text is added only when it is not empty: the untranslated line gives the writer, " 回复 " and
    // the target, with no empty piece before or after.
    if (match.capturedStart() > from) pieces.append({.text = line.mid(from, match.capturedStart() - from)});
    pieces.append({.text = match.captured(1) == u"0" ? writer : target, .name = true});
    from = match.capturedEnd();
  }
  if (from < line.size()) pieces.append({.text = line.mid(from)});
  return pieces;
}

QString momentCommentHint(const models::SubAccount& account, const std::optional<models::MomentComment>& replyTo) {
  if (!replyTo) return t(QStringLiteral("评论"));
  return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), momentPersonName(account, replyTo->from)}});
}

QList<MomentLink> momentLinks(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("https?://[^\\s<>\"]+"),
                                          QRegularExpression::CaseInsensitiveOption);
  QList<MomentLink> links;
  for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) {
    const QString url = match.captured();
    const QString host = QUrl(url, QUrl::StrictMode).host();
    // start and length count UTF-16 units of the text, as QString does, not the characters of
    // momentGraphemeCount.
    links.append({.url = url,
                  .host = host.isEmpty() ? url : host,
                  .start = match.capturedStart(),
                  .length = match.capturedLength()});
  }
  return links;
}

int momentGridColumns(qsizetype items) { return items == 4 ? 2 : 3; }

double momentGridWidth(int columns, double room) {
  // Two columns ignore the room; otherwise a negative room gives 0 and a room of 500 gives 300.
  return columns == 2 ? kFourGridWidth : std::clamp(room, 0.0, kMaxGridWidth);
}

double momentGridCellSide(int columns, double width) {
  // There is one gap fewer than columns: 2 columns in 220 give (220 - 2) / 2 = 109, and 3 in 300
  // give (300 - 4) / 3, about 98.7. A width smaller than the gaps gives 0.
  return std::max(0.0, (width - (columns - 1) * kGridGap) / columns);
}

QString momentMediaId(const models::Moment& moment, qsizetype index) {
  return moment.id + u'#' + QString::number(index);
}

QList<models::Message> momentMessages(const models::Moment& moment) {
  QList<models::Message> messages;
  for (qsizetype i = 0; i < moment.media.size(); ++i) {
    messages.append(models::Message({.id = momentMediaId(moment, i),
                                     .out = moment.outgoing,
                                     .at = moment.at,
                                     .media = moment.media[i]}));
  }
  return messages;
}

bool beginMomentLike(const models::SubAccount& account, const models::Moment& moment) {
  const QString key = momentLikeKey(account, moment);
  if (momentLikesRunning().contains(key)) return false;
  momentLikesRunning().insert(key);
  return true;
}

void endMomentLike(const models::SubAccount& account, const models::Moment& moment) {
  momentLikesRunning().remove(momentLikeKey(account, moment));
}

}  // namespace velaro::app::moments
