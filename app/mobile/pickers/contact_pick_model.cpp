/*
 * Keeps a list of ticked SIDs over a fixed list of candidates and derives what the page shows from
 * it, the search text and the request. shown filters the candidates by the search and choosable
 * takes the blocked ones out of that; allSelected and toggleAll work on choosable, while toggle
 * and done go through the whole candidate list, hidden friends included. A change to the ticks or
 * the search ends in changed(), on which the page reads its properties again. pickContacts opens
 * the page and turns the SIDs it closes with back into friends.
 */
#include "mobile/pickers/contact_pick_model.h"

#include <QPointer>
#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

// The result follows the candidates' order, whatever the order of the SIDs; a SID that no
// candidate has is dropped.
QList<FriendPtr> pickedAmong(const QList<FriendPtr>& candidates, const QStringList& sids) {
  QList<FriendPtr> picked;
  for (const FriendPtr& contact : candidates) {
    if (sids.contains(contact->sid)) picked.append(contact);
  }
  return picked;
}

}  // namespace

ContactPickModel::ContactPickModel(ContactPickRequest request, QObject* parent)
    : DialogModel(parent), request_(std::move(request)) {}

bool ContactPickModel::matches(const models::Friend& contact, const QString& search) {
  const QString text = search.trimmed().toLower();
  if (text.isEmpty()) return true;
  return contact.username.toLower().contains(text) || contact.nickname.toLower().contains(text) ||
         contact.note.toLower().contains(text);
}

void ContactPickModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  emit changed();
}

// No blocker in the request means nobody is blocked; a value is the reason shown beside the
// friend.
std::optional<QString> ContactPickModel::blockedFor(const models::Friend& contact) const {
  return request_.blocker ? request_.blocker(contact) : std::nullopt;
}

QList<FriendPtr> ContactPickModel::shown() const {
  QList<FriendPtr> list;
  for (const FriendPtr& contact : request_.candidates) {
    if (matches(*contact, search_)) list.append(contact);
  }
  return list;
}

QList<FriendPtr> ContactPickModel::choosable() const {
  QList<FriendPtr> list = shown();
  list.removeIf([this](const FriendPtr& contact) { return blockedFor(*contact).has_value(); });
  return list;
}

QVariantList ContactPickModel::rows() const {
  QVariantList list;
  const QString unknown = t(QStringLiteral("未知用户"));
  for (const FriendPtr& contact : shown()) {
    const std::optional<QString> reason = blockedFor(*contact);
    const bool checked = selection_.contains(contact->sid);
    // A ticked friend stays enabled at the limit, so that a tick can be taken back: with a limit
    // of 3 and 3 ticked, those 3 rows can be tapped and the others cannot.
    list.append(QVariantMap{{QStringLiteral("sid"), contact->sid},
                            {QStringLiteral("name"), contact->displayName(unknown)},
                            {QStringLiteral("reason"), reason.value_or(QString())},
                            {QStringLiteral("checked"), checked},
                            {QStringLiteral("enabled"), !reason && (checked || !atLimit())},
                            {QStringLiteral("avatar"), avatarMap(chat::friendAvatar(*contact))}});
  }
  return list;
}

bool ContactPickModel::allSelected() const {
  const QList<FriendPtr> choices = choosable();
  // all_of is true for an empty list, so a search without choosable friends has to be ruled out
  // first.
  return !choices.isEmpty() &&
         std::ranges::all_of(choices, [this](const FriendPtr& contact) { return selection_.contains(contact->sid); });
}

QStringList ContactPickModel::countPieces() const {
  const QString text = t(QStringLiteral("已选 {p0} 人"));
  // The text is fetched without a value for {p0}, which leaves the mark in place to cut at: here
  // it stands at 3, giving "已选 " and, from 3 + 4, " 人". A translation without the mark goes whole
  // into the first piece, so there are always two.
  const qsizetype at = text.indexOf(QStringLiteral("{p0}"));
  if (at < 0) return {text, QString()};
  return {text.left(at), text.mid(at + 4)};
}

QString ContactPickModel::limitNotice() const {
  if (!atLimit()) return {};
  return t(QStringLiteral("一次最多选 {p0} 人"), {{QStringLiteral("p0"), QString::number(request_.limit)}});
}

QString ContactPickModel::doneLabel() const {
  return t(QStringLiteral("完成({p0})"), {{QStringLiteral("p0"), QString::number(count())}});
}

void ContactPickModel::toggle(const QString& sid) {
  for (const FriendPtr& contact : request_.candidates) {
    if (contact->sid != sid) continue;
    // Unticking is tried first and needs neither the blocker nor the limit. A refused tick returns
    // without changed(), and a SID outside the candidates does nothing.
    if (selection_.contains(sid)) {
      selection_.removeAll(sid);
    } else if (!blockedFor(*contact) && !atLimit()) {
      selection_.append(sid);
    } else {
      return;
    }
    emit changed();
    return;
  }
}

void ContactPickModel::toggleAll() {
  const QList<FriendPtr> choices = choosable();
  if (choices.isEmpty()) return;
  if (allSelected()) {
    // Friends ticked but hidden by the search stay ticked.
    for (const FriendPtr& contact : choices) selection_.removeAll(contact->sid);
  } else {
    for (const FriendPtr& contact : choices) {
      // Fills up in candidate order until the limit: with a limit of 5 and 3 ticked, the first 2
      // unticked choices are added.
      if (atLimit()) break;
      if (!selection_.contains(contact->sid)) selection_.append(contact->sid);
    }
  }
  emit changed();
}

void ContactPickModel::done() {
  if (!canFinish()) return;
  QStringList picked;
  // selection_ is in ticking order, so the result is rebuilt from the candidates: ticking the
  // third and then the first gives the first, then the third.
  for (const FriendPtr& contact : request_.candidates) {
    if (selection_.contains(contact->sid)) picked.append(contact->sid);
  }
  if (request_.whenDone) {
    startDetached(finishAfterDoneStep(std::move(picked)), QStringLiteral("contact pick done"));
  } else {
    finish(QVariant(picked));
  }
}

QCoro::Task<void> ContactPickModel::finishAfterDoneStep(QStringList picked) {
  // The page can be destroyed while the step runs; the pointer is then null and no member may be
  // touched.
  QPointer<ContactPickModel> self(this);
  // Turns canFinish off, so a second done() during the step returns at once.
  finishing_ = true;
  emit changed();
  QCoro::Task<bool> step = request_.whenDone(pickedAmong(request_.candidates, picked));
  const bool close = co_await std::move(step);
  if (!self) co_return;
  finishing_ = false;
  emit changed();
  // A step that answers false leaves the page open with its ticks.
  if (close) finish(QVariant(picked));
}

QCoro::Task<std::optional<QList<FriendPtr>>> pickContacts(WindowUiHost& ui, ContactPickRequest request) {
  // Copied before the request is moved into the picker, since the SIDs are matched against it
  // afterwards.
  const QList<FriendPtr> candidates = request.candidates;
  auto* picker = new ContactPickModel(std::move(request), &ui);
  const std::optional<QVariant> result = co_await ui.show(picker);
  if (!result) co_return std::nullopt;
  co_return pickedAmong(candidates, result->toStringList());
}

}  // namespace velaro::app

#include "moc_contact_pick_model.cpp"
