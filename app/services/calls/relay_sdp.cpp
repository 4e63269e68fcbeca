/*
 * Edits SDP candidate lines as plain text. filterRelayCandidates drops lines, while
 * mergeRelayCandidates adds them: it groups new candidates by media section, copies the SDP line
 * by line, and writes out a section's group once the next m= line or the end shows that the
 * section is complete.
 */
#include "services/calls/relay_sdp.h"

#include <QSet>
#include <QStringList>
#include <map>

namespace velaro::app::calls {

namespace {

const QString candidatePrefix = QStringLiteral("a=candidate");
const QString endOfCandidates = QStringLiteral("a=end-of-candidates");

// The last line that is not empty, or -1.
qsizetype lastNonEmptyLine(const QStringList& lines) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (!lines[i].isEmpty()) return i;
  }
  return -1;
}

qsizetype lastMediaLine(const QStringList& lines) {
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (lines[i].startsWith(u"m=")) return i;
  }
  return -1;
}

// Puts a section's candidates at its end: before its end-of-candidates line
// when it has one, else after its last line that is not empty.
void flushSdpSection(QStringList& out, std::map<int, QStringList>& groups, int section) {
  const auto group = groups.find(section);
  if (group == groups.end()) return;
  const QStringList lines = std::move(group->second);
  groups.erase(group);
  const qsizetype end = out.lastIndexOf(endOfCandidates);
  const qsizetype media = lastMediaLine(out);
  // The output also holds earlier sections, so an end marker counts only if it comes after the
  // last m= line. With m= at 8, a marker at 12 puts the candidates at 12 and pushes it down, while
  // one at 5 is ignored. Trailing empty lines stay last, which keeps the final line break.
  const qsizetype at = media < end ? end : lastNonEmptyLine(out) + 1;
  for (qsizetype i = 0; i < lines.size(); ++i) out.insert(at + i, lines[i]);
}

}  // namespace

bool isRelayCandidate(const QString& line) {
  // Trimming removes the carriage return that splitting on a line feed leaves behind; a final
  // "relay" would otherwise not match.
  const QStringList tokens = line.trimmed().split(QLatin1Char(' '));
  const qsizetype typ = tokens.indexOf(QStringLiteral("typ"));
  if (typ < 0 || typ + 1 >= tokens.size()) return false;
  return tokens[typ + 1] == u"relay";
}

QString filterRelayCandidates(const QString& sdp) {
  QStringList kept;
  for (const QString& line : sdp.split(QLatin1Char('\n'))) {
    if (!line.startsWith(candidatePrefix) || isRelayCandidate(line)) kept.append(line);
  }
  return kept.join(QLatin1Char('\n'));
}

QString mergeRelayCandidates(const QString& sdp, const QList<GatheredCandidate>& gathered) {
  const QString lineBreak = sdp.contains(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const QStringList lines = sdp.split(lineBreak);
  QSet<QString> seen;
  for (const QString& line : lines) {
    if (line.startsWith(candidatePrefix)) seen.insert(line.trimmed());
  }
  std::map<int, QStringList> groups;
  for (const GatheredCandidate& candidate : gathered) {
    const QString line = QStringLiteral("a=") + candidate.candidate.trimmed();
    if (!isRelayCandidate(line) || seen.contains(line)) continue;
    seen.insert(line);
    groups[candidate.section].append(line);
  }
  if (groups.empty()) return sdp;

  QStringList out;
  // Lines before the first m= belong to the whole session. That m= line raises the count to 0,
  // matching the candidates' numbering; a group numbered beyond the last section is not written.
  int section = -1;
  for (const QString& line : lines) {
    if (line.startsWith(u"m=")) {
      flushSdpSection(out, groups, section);
      ++section;
    }
    out.append(line);
  }
  // No m= line follows the last section, so its group is written here.
  flushSdpSection(out, groups, section);
  return out.join(lineBreak);
}

}  // namespace velaro::app::calls
