#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// How a group text mentions its members: "@" and the first 8 characters of
// the member's SID travel in the text, the mentioned SIDs beside it; only
// the screens show names.
namespace velaro::app {

// "@" and the first 8 characters of the SID (all of a shorter one).
QString mentionToken(const QString& sid);

// The candidates whose token occurs in the text, in candidate order.
QList<QString> mentionsIn(const QString& text, const QList<QString>& candidates);

// Each "@" + picked name of the text becomes that member's token. Longer
// names go first, so "@Alice" never turns into Al's token and "ice".
QString withMentionTokens(QString text, const QMap<QString, QString>& sidByName);

// A mention shown in a text: where it sits in the shown text.
struct MentionRange {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const MentionRange&) const = default;
};

// A text as shown, each token of a listed member replaced by "@" and the
// member's name; the ranges mark those names for the mention colour.
struct MentionedText {
  QString text;
  QList<MentionRange> mentions;
  bool operator==(const MentionedText&) const = default;
};

inline constexpr unsigned kMentionColor = 0xFF1E6FFF;

using MemberNames = std::function<QString(const QString& sid)>;

// Tokens of SIDs that are not listed stay as typed; at one place the token
// of the member listed first wins.
MentionedText mentionSpan(const QString& text, const QList<QString>& mentioned, const MemberNames& nameOf);

}  // namespace velaro::app
