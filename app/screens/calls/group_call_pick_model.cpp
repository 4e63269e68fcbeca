/*
 * Presents the member choice held in choice_ for one dialog. Rows and the select-all label are
 * worked out from choice_ and the current search on each read, so a change only has to emit
 * rowsChanged to bring the view up to date. Toggling passes through chose, and call closes the
 * dialog with the SIDs chosen so far.
 */
#include "screens/calls/group_call_pick_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QString countText() { return t(QStringLiteral("已选 {p0} 人")); }

}  // namespace

GroupCallPickModel::GroupCallPickModel(GroupCallChoice choice, UiHost& ui, QObject* parent)
    : DialogModel(parent), choice_(std::move(choice)), ui_(ui) {
  // "全选" and "取消全选" follow the language as well.
  connect(this, &DialogModel::textsChanged, this, &GroupCallPickModel::rowsChanged);
}

QString GroupCallPickModel::title() { return t(QStringLiteral("选择成员")); }

void GroupCallPickModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  emit rowsChanged();
}

QVariantList GroupCallPickModel::rows() const {
  QVariantList rows;
  for (const QString& sid : choice_.shown(search_)) {
    rows.append(QVariantMap{{QStringLiteral("sid"), sid},
                            {QStringLiteral("name"), choice_.nameOf(sid)},
                            {QStringLiteral("chosen"), choice_.chosen().contains(sid)}});
  }
  return rows;
}

QString GroupCallPickModel::allLabel() const {
  const QStringList shown = choice_.shown(search_);
  if (shown.isEmpty()) return {};
  return choice_.allChosen(shown) ? t(QStringLiteral("取消全选")) : t(QStringLiteral("全选"));
}

QString GroupCallPickModel::emptyText() { return t(QStringLiteral("没有找到")); }

// Splits the translated text at its placeholder: "已选 {p0} 人" gives "已选 " here and " 人" in
// countAfter. A translation without the placeholder would put the whole text before the count.
QString GroupCallPickModel::countBefore() { return countText().section(QStringLiteral("{p0}"), 0, 0); }

QString GroupCallPickModel::countAfter() { return countText().section(QStringLiteral("{p0}"), 1); }

QString GroupCallPickModel::callLabel() const {
  return choice_.video() ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话"));
}

void GroupCallPickModel::chose(const std::optional<QString>& refusal) {
  // Signals even after a refusal, since an addition that went over the limit may still have kept
  // some SIDs.
  emit rowsChanged();
  if (refusal) showSnack(ui_, *refusal);
}

void GroupCallPickModel::toggle(const QString& sid) {
  // A SID that the search hides, or that is no candidate, cannot be toggled.
  if (!choice_.shown(search_).contains(sid)) return;
  chose(choice_.toggle(sid));
}

void GroupCallPickModel::toggleAll() {
  // One list serves both the test and the change, so choices hidden by the search stay as they
  // are.
  const QStringList shown = choice_.shown(search_);
  if (choice_.allChosen(shown)) {
    choice_.remove(shown);
    chose(std::nullopt);
  } else {
    chose(choice_.add(shown));
  }
}

void GroupCallPickModel::call() {
  if (!choice_.chosen().isEmpty()) finish(QVariant(choice_.chosen()));
}

}  // namespace velaro::app

#include "moc_group_call_pick_model.cpp"
