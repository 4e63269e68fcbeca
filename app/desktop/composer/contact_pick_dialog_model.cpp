/*
 * Copies the friend list into candidates_ once, on construction, and answers the view from that
 * copy. toggle() edits chosen_, a set of sids, and setSearch() edits search_; neither touches the
 * other, and rows() combines both each time it is read. One changed() signal refreshes the search,
 * rows, counts and canFinish together. done() turns the chosen sids back into cards and closes the
 * dialog.
 */
#include "desktop/composer/contact_pick_dialog_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"

namespace velaro::app {

ContactPickDialogModel::ContactPickDialogModel(const models::SubAccount& account, const QString& recipient,
                                               QObject* parent)
    : DialogModel(parent) {
  const QString unknown = t(QStringLiteral("未知用户"));
  for (const auto& contact : account.connectedFriends()) {
    // The recipient is not offered their own card.
    if (contact->sid == recipient) continue;
    // The invite is the referral the sending adds where one is needed.
    CardInfo card{.sid = contact->sid,
                  .username = contact->username,
                  .invite = {},
                  .avatar = contact->peerAvatar,
                  .nickname = contact->nickname};
    candidates_.append({.card = std::move(card), .name = contact->displayName(unknown), .note = contact->note});
  }
}

QString ContactPickDialogModel::title() const { return t(QStringLiteral("选择联系人")); }

QString ContactPickDialogModel::searchHint() const { return t(QStringLiteral("搜索")); }

QString ContactPickDialogModel::emptyText() const { return t(QStringLiteral("没有可分享的联系人")); }

QString ContactPickDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void ContactPickDialogModel::setSearch(const QString& text) {
  if (text == search_) return;
  // Stored as typed, spaces included, so the field reads back the same text; matches() trims its
  // own copy.
  search_ = text;
  emit changed();
}

bool ContactPickDialogModel::matches(const Candidate& candidate) const {
  const QString wanted = search_.trimmed().toLower();
  if (wanted.isEmpty()) return true;
  // Case is ignored and a part of a field is enough: " An " becomes "an" and finds "Hanna".
  for (const QString* field : {&candidate.card.username, &candidate.card.nickname, &candidate.note}) {
    if (field->toLower().contains(wanted)) return true;
  }
  return false;
}

QVariantList ContactPickDialogModel::rows() const {
  QVariantList list;
  for (const Candidate& candidate : candidates_) {
    if (!matches(candidate)) continue;
    list.append(QVariantMap{{QStringLiteral("sid"), candidate.card.sid},
                            {QStringLiteral("name"), candidate.name},
                            {QStringLiteral("chosen"), chosen_.contains(candidate.card.sid)}});
  }
  return list;
}

QString ContactPickDialogModel::countText() const {
  // Counts chosen friends the search hides too: with three ticked and one in view it says 3.
  return t(QStringLiteral("已选 {p0} 人"), {{QStringLiteral("p0"), QString::number(chosen_.size())}});
}

QString ContactPickDialogModel::doneLabel() const {
  return t(QStringLiteral("完成({p0})"), {{QStringLiteral("p0"), QString::number(chosen_.size())}});
}

void ContactPickDialogModel::toggle(const QString& sid) {
  const bool known = std::any_of(candidates_.cbegin(), candidates_.cend(),
                                 [&sid](const Candidate& candidate) { return candidate.card.sid == sid; });
  // An sid outside the candidates is ignored, so a non-empty chosen_ means done() finds at least
  // one card.
  if (!known) return;
  // remove() reports whether the sid was there, so one call both tests and unticks.
  if (!chosen_.remove(sid)) chosen_.insert(sid);
  emit changed();
}

void ContactPickDialogModel::done() {
  if (!canFinish()) return;
  QList<CardInfo> cards;
  // Walks the candidates because a QSet has no order of its own: ticking the third friend and then
  // the first gives first, third.
  for (const Candidate& candidate : candidates_) {
    if (chosen_.contains(candidate.card.sid)) cards.append(candidate.card);
  }
  // cardsOf() must read this same list type; a QVariant holding an unrelated type would give it an
  // empty list.
  finish(QVariant::fromValue(cards));
}

}  // namespace velaro::app
