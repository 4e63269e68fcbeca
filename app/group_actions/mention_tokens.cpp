/*
 * Converts mentions between picked names, tokens in the sent text and names on screen. A sender
 * calls withMentionTokens() first and mentionsIn() on its result; a screen calls mentionSpan()
 * with the mentioned SIDs. They share mentionToken(), so a change to the token's form affects both
 * directions.
 */
#include "group_actions/mention_tokens.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace velaro::app {

QString mentionToken(const QString& sid) { return QLatin1Char('@') + sid.left(8); }

QList<QString> mentionsIn(const QString& text, const QList<QString>& candidates) {
  QList<QString> found;
  for (const QString& sid : candidates) {
    if (text.contains(mentionToken(sid))) found.append(sid);
  }
  return found;
}

QString withMentionTokens(QString text, const QMap<QString, QString>& sidByName) {
  std::vector<std::pair<QString, QString>> picks(sidByName.keyValueBegin(), sidByName.keyValueEnd());
  std::ranges::stable_sort(picks,
                           [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [name, sid] : picks) text.replace(QLatin1Char('@') + name, mentionToken(sid));
  return text;
}

MentionedText mentionSpan(const QString& text, const QList<QString>& mentioned, const MemberNames& nameOf) {
  QList<std::pair<QString, QString>> shown;  // token and what shows for it, first mention first
  for (const QString& sid : mentioned) {
    const QString token = mentionToken(sid);
    const bool listed = std::ranges::any_of(shown, [&](const auto& entry) { return entry.first == token; });
    if (!listed) shown.append({token, QLatin1Char('@') + nameOf(sid)});
  }
  // Needed before the pattern is built: an empty pattern would match everywhere, and the lookup
  // below would find no entry.
  if (shown.isEmpty()) return {text, {}};

  QStringList alternatives;
  // Escaped so that characters of a SID are matched literally.
  for (const auto& entry : shown) alternatives.append(QRegularExpression::escape(entry.first));
  const QRegularExpression tokens(alternatives.join(QLatin1Char('|')));
  MentionedText out;
  qsizetype from = 0;
  for (QRegularExpressionMatchIterator it = tokens.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out.text += text.mid(from, match.capturedStart() - from);
    const auto entry =
        std::ranges::find_if(shown, [&](const auto& e) { return e.first == match.captured(); });
    // The start is measured in the output before the name is added. For "hi @12345678" shown as
    // "hi @Bob", the range starts at 3 and has length 4.
    out.mentions.append({out.text.size(), entry->second.size()});
    out.text += entry->second;
    from = match.capturedEnd();
  }
  out.text += text.mid(from);
  return out;
}

}  // namespace velaro::app
