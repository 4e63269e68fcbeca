/*
 * Builds the lettered member list of the picker and the arithmetic that links its scroll position
 * to its letters. callPickSections() filters, groups and sorts the names; the offset and height
 * functions then measure the sections in fixed header and row heights, so the drawn list must use
 * those same heights. callPickLetterAt() goes from scroll position to letter and
 * callPickJumpOffset() goes back, both from the same offsets. callPickResult() reduces the ticks
 * to the members to add.
 */
#include "call_screens/call_member_picker.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "call_screens/pinyin.h"

namespace velaro::app {

QList<CallPickSection> callPickSections(const QStringList& joined, const QStringList& sids,
                                        const CallPickNameOf& nameOf, const QString& query) {
  const QString needle = query.trimmed().toLower();
  QSet<QString> seen;
  // "#" sorts before letters in code-unit order, so it is added last.
  QMap<QString, QList<std::pair<QString, QString>>> byLetter;  // letter: (reading, sid)
  QList<std::pair<QString, QString>> rest;
  // Members already in the call come first, and a SID in both lists is kept once, at its first
  // place.
  for (const QString& sid : joined + sids) {
    if (seen.contains(sid)) continue;
    seen.insert(sid);
    const QString name = nameOf(sid);
    const QString lower = name.toLower();
    // An empty needle keeps everyone; otherwise the name or its short pinyin must contain it,
    // ignoring case.
    if (!needle.isEmpty() && !lower.contains(needle) && !shortPinyin(name).toLower().contains(needle)) continue;
    const QString letter = nameLetter(name);
    auto& group = letter == u"#" ? rest : byLetter[letter];
    group.append({fullPinyin(name).toLower(), sid});
  }
  QList<CallPickSection> sections;
  const auto add = [&sections](const QString& letter, QList<std::pair<QString, QString>> group) {
    // Stable, so names with the same reading keep their input order, those already in the call
    // first.
    std::ranges::stable_sort(group, {}, &std::pair<QString, QString>::first);
    CallPickSection section{.letter = letter, .sids = {}};
    for (const auto& [reading, sid] : group) section.sids.append(sid);
    sections.append(std::move(section));
  };
  for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it) add(it.key(), it.value());
  if (!rest.isEmpty()) add(QStringLiteral("#"), rest);
  return sections;
}

QList<int> callPickOffsets(const QList<CallPickSection>& sections) {
  QList<int> offsets;
  int at = 0;
  for (const CallPickSection& section : sections) {
    offsets.append(at);
    // Sections of 2 and 3 rows start at 0 and at one header plus two rows.
    at += kCallPickHeaderHeight + kCallPickRowHeight * static_cast<int>(section.sids.size());
  }
  return offsets;
}

int callPickListHeight(const QList<CallPickSection>& sections) {
  // The end space belongs to the height alone, not to the offsets, and remains for an empty list.
  int height = kCallPickEndSpace;
  for (const CallPickSection& section : sections)
    height += kCallPickHeaderHeight + kCallPickRowHeight * static_cast<int>(section.sids.size());
  return height;
}

std::optional<QString> callPickLetterAt(const QList<CallPickSection>& sections, double scrollY) {
  if (sections.isEmpty()) return std::nullopt;
  const QList<int> offsets = callPickOffsets(sections);
  // Used when the list is pulled above its top, where no offset has been reached.
  QString letter = sections.first().letter;
  for (qsizetype i = 0; i < sections.size(); ++i) {
    // Offsets ascend, so the last one reached wins. The extra pixel makes a section count as
    // reached when the scroll stops a fraction short of it.
    if (offsets[i] <= scrollY + 1) letter = sections[i].letter;
  }
  return letter;
}

int callPickIndexAt(double y, int letterCount) {
  if (letterCount <= 0) return -1;
  const double cell = std::floor(y / kCallPickIndexCellHeight);
  // Clamped before the cast, so a finger dragged past either end stays on the first or last
  // letter: cell 7 of 5 letters becomes 4.
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(letterCount - 1)));
}

std::optional<double> callPickJumpOffset(const QList<CallPickSection>& sections, const QString& letter,
                                         double maxScroll) {
  const QList<int> offsets = callPickOffsets(sections);
  for (qsizetype i = 0; i < sections.size(); ++i) {
    // A section near the end cannot reach the top, so the jump stops at maxScroll. A negative
    // maxScroll counts as 0 to keep the bounds in order.
    if (sections[i].letter == letter) return std::clamp(static_cast<double>(offsets[i]), 0.0, std::max(maxScroll, 0.0));
  }
  return std::nullopt;
}

QStringList callPickResult(const QStringList& sids, const QStringList& joined, const QStringList& ticked) {
  QStringList picked;
  for (const QString& sid : sids) {
    // The order follows sids, not the ticking: a, b, c with b joined and c, b, a ticked gives a,
    // c.
    if (ticked.contains(sid) && !joined.contains(sid) && !picked.contains(sid)) picked.append(sid);
  }
  return picked;
}

}  // namespace velaro::app
