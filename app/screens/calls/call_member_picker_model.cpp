/*
 * Groups the candidates by letter for the typed search and keeps who is ticked. The constructor
 * and each new search text run rebuild, which replaces the sections that the rows, the letter
 * index and the jumps are read from. The ticks are held apart from the sections, so a person stays
 * ticked while a search hides them. Confirming hands candidates, joined people and ticks to
 * callPickResult and closes with its result.
 */
#include "screens/calls/call_member_picker_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"

namespace velaro::app {

CallMemberPickerModel::CallMemberPickerModel(QStringList sids, CallPickNameOf nameOf, QStringList joined,
                                             QObject* parent)
    : DialogModel(parent), sids_(std::move(sids)), nameOf_(std::move(nameOf)), joined_(std::move(joined)) {
  rebuild();
}

QString CallMemberPickerModel::title() { return t(QStringLiteral("邀请加入通话")); }
QString CallMemberPickerModel::cancelLabel() { return t(QStringLiteral("取消")); }

void CallMemberPickerModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  rebuild();
}

void CallMemberPickerModel::rebuild() {
  sections_ = callPickSections(joined_, sids_, nameOf_, search_);
  emit rowsChanged();
  // The current letter may belong to a section that has just gone, so it is taken again from the
  // top of the new list.
  scrolled(0);
}

QVariantList CallMemberPickerModel::rows() const {
  QVariantList rows;
  for (const CallPickSection& section : sections_) {
    rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("header")},
                            {QStringLiteral("letter"), section.letter}});
    for (qsizetype i = 0; i < section.sids.size(); ++i) {
      const QString& sid = section.sids[i];
      rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("person")},
                              {QStringLiteral("sid"), sid},
                              {QStringLiteral("name"), nameOf_(sid)},
                              {QStringLiteral("joined"), joined_.contains(sid)},
                              {QStringLiteral("last"), i == section.sids.size() - 1}});
    }
  }
  return rows;
}

QStringList CallMemberPickerModel::letters() const {
  QStringList letters;
  for (const CallPickSection& section : sections_) letters.append(section.letter);
  return letters;
}

QString CallMemberPickerModel::emptyText() const {
  // A search of spaces alone counts as none here, so the text is then the one for an empty
  // candidate list.
  if (!search_.trimmed().isEmpty()) return t(QStringLiteral("没有找到"));
  return sheet() ? t(QStringLiteral("没有可以添加的联系人")) : t(QStringLiteral("没有可以邀请的人"));
}

QString CallMemberPickerModel::nextLabel() const {
  if (ticked_.isEmpty()) return t(QStringLiteral("下一步"));
  return t(QStringLiteral("下一步({p0})"), {{QStringLiteral("p0"), QString::number(ticked_.size())}});
}

void CallMemberPickerModel::toggle(const QString& sid) {
  // Keeps ticked_ to candidates who are not in the call yet, whatever sid the view passes.
  if (joined_.contains(sid) || !sids_.contains(sid)) return;
  // removeOne tells whether the sid was ticked. With a and b ticked, toggling a leaves b; toggling
  // it again gives b, a, so this list has the order of ticking, not that of the candidates.
  if (!ticked_.removeOne(sid)) ticked_.append(sid);
  emit tickedChanged();
}

void CallMemberPickerModel::setCurrentLetter(const QString& letter) {
  if (letter == currentLetter_) return;
  currentLetter_ = letter;
  emit letterChanged();
}

void CallMemberPickerModel::scrolled(double y) { setCurrentLetter(callPickLetterAt(sections_, y).value_or(QString())); }

int CallMemberPickerModel::letterIndexAt(double y) const {
  return callPickIndexAt(y, static_cast<int>(sections_.size()));
}

double CallMemberPickerModel::jump(int letterIndex, double maxScroll) {
  if (letterIndex < 0 || letterIndex >= sections_.size()) return -1;
  const QString letter = sections_[letterIndex].letter;
  const std::optional<double> offset = callPickJumpOffset(sections_, letter, maxScroll);
  // The current letter changes only once an offset is found; a failed jump leaves it alone.
  if (!offset) return -1;
  setCurrentLetter(letter);
  return *offset;
}

void CallMemberPickerModel::confirm() {
  if (canConfirm()) finish(QVariant(callPickResult(sids_, joined_, ticked_)));
}

}  // namespace velaro::app
