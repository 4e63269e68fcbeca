/*
 * Cuts a text into user-perceived characters, gathers neighbouring plain ones into one run and
 * gives each emoji a run of its own.
 */
#include "chat/emoji_text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace velaro::app::chat {

namespace {

// Anchored at both ends, so one foreign code point is enough to refuse the cluster. emojiCore is
// not anchored and asks for one hit anywhere.
const QRegularExpression& emojiPart() {
  static const QRegularExpression pattern(QStringLiteral(
      "^(?:\\p{Extended_Pictographic}|\\p{Emoji_Modifier}|\\p{Regional_Indicator}"
      "|[\\x{200D}\\x{FE0F}\\x{20E3}#*0-9]|[\\x{E0020}-\\x{E007F}])+$"));
  return pattern;
}

const QRegularExpression& emojiCore() {
  static const QRegularExpression pattern(
      QStringLiteral("\\p{Extended_Pictographic}|\\p{Regional_Indicator}|\\x{20E3}"));
  return pattern;
}

}  // namespace

bool isEmojiCluster(const QString& cluster) {
  return emojiPart().match(cluster).hasMatch() && emojiCore().match(cluster).hasMatch();
}

// "a", "b", an emoji and "c" become the runs "ab", the emoji and "c". Joined together the runs
// give the text back, which lets a caller derive offsets from their sizes.
QList<TextRun> emojiRuns(const QString& text) {
  QList<TextRun> runs;
  QString plain;
  bool found = false;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
    if (end == start) continue;
    const QString cluster = text.mid(start, end - start);
    start = end;
    if (!isEmojiCluster(cluster)) {
      plain += cluster;
      continue;
    }
    found = true;
    // The exchange empties `plain` for the next stretch; two emoji side by side get no empty run
    // between them.
    if (!plain.isEmpty()) runs.append({std::exchange(plain, {}), false});
    runs.append({cluster, true});
  }
  if (!found) return {};
  if (!plain.isEmpty()) runs.append({plain, false});
  return runs;
}

}  // namespace velaro::app::chat
