#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The rules of the page that picks more people for a running call: the
// people in sections by the letter of their names, the search, and the
// letter index that follows and moves the list.
namespace velaro::app {

struct CallPickSection {
  QString letter;  // "A" to "Z", or "#"
  QStringList sids;
  bool operator==(const CallPickSection&) const = default;
};

// The sizes the offsets of the sections are counted in.
inline constexpr int kCallPickHeaderHeight = 36;
inline constexpr int kCallPickRowHeight = 64;
inline constexpr int kCallPickEndSpace = 24;
inline constexpr int kCallPickIndexCellHeight = 18;

using CallPickNameOf = std::function<QString(const QString& sid)>;

// The people already in the call, then the candidates, each once, kept when
// the trimmed, lower-cased query is in the lower-cased name or in the
// initials of its readings; in sections "A" to "Z" then "#", each sorted by
// the full reading of the name.
QList<CallPickSection> callPickSections(const QStringList& joined, const QStringList& sids,
                                        const CallPickNameOf& nameOf, const QString& query);
// The scroll offset of each section's header.
QList<int> callPickOffsets(const QList<CallPickSection>& sections);
// The height of the whole list, the end space included.
int callPickListHeight(const QList<CallPickSection>& sections);
// The letter the index marks at the scroll offset: the last section whose
// header is at most one pixel below it, else the first; none without sections.
std::optional<QString> callPickLetterAt(const QList<CallPickSection>& sections, double scrollY);
// The section under height y of the letter index, clamped to the first and
// last; -1 without sections.
int callPickIndexAt(double y, int letterCount);
// Where a jump to the section scrolls: its offset clamped to [0, maxScroll];
// none for a letter no section has.
std::optional<double> callPickJumpOffset(const QList<CallPickSection>& sections, const QString& letter,
                                         double maxScroll);
// The ticked candidates in the order of sids; the joined never count.
QStringList callPickResult(const QStringList& sids, const QStringList& joined, const QStringList& ticked);

}  // namespace velaro::app
