/*
 * Builds the contact list's rows for three layouts: the desktop column, the phone's tab and the
 * phone's search. State changes, home changes, the search text and the sort switch all lead to
 * refresh, which makes the full list of rows anew and hands it to applyRows. Actions arrive as row
 * numbers; the row's key then finds the friend or the recovery request in maps that refresh fills
 * along with the rows. Recoveries are confirmed in detached tasks, which show a snack only on
 * failure.
 */
#include "screens/contacts/contact_list_model.h"

#include <QPointer>
#include <QVariantMap>
#include <ranges>

#include "chat/avatar_map.h"
#include "chat/message_summaries.h"
#include "chat_format/time_labels.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/cards/request_times.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/contacts/contact_search.h"
#include "screens/contacts/request_summary.h"
#include "screens/requests/disconnected_status.h"
#include "screens/requests/request_items.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The parts are joined by a line break: "friend" and "ab12" give the key "friend\nab12".
QString joinedKey(const QStringList& parts) { return parts.join(QLatin1Char('\n')); }

QString unknownName() { return t(QStringLiteral("未知用户")); }

// The phone's headings: the title, two blanks and the count.
QString counted(const char* title, qsizetype count) {
  return t(QString::fromUtf8(title)) + QStringLiteral("  ") + QString::number(count);
}

QVariantMap card(const QString& key, const QString& kind, const QString& name, const QString& text,
                 const QString& status) {
  return {{QStringLiteral("key"), key},
          {QStringLiteral("kind"), kind},
          {QStringLiteral("name"), name},
          {QStringLiteral("text"), text},
          {QStringLiteral("status"), status}};
}

// The heading keys are shared by the code that builds the rows and by sectionAction, which tells
// the headings apart by them.
const QString kRecoveriesHeading = QStringLiteral("section\nrecoveries");
const QString kRequestsHeading = QStringLiteral("section\nrequests");
const QString kDisconnectedHeading = QStringLiteral("section\ndisconnected");
const QString kContactsHeading = QStringLiteral("section\ncontacts");
const int kStripCards = 3;

// Account and request are taken by value, so they live in the coroutine however the model's maps
// change while it waits.
QCoro::Task<void> acceptRecovery(AppState& state, AccountPtr account, models::FriendRequest request) {
  co_await state.acceptRequest(std::move(account), std::move(request));
}

// The last message of each friend's private chat, by friend.
QHash<const models::Friend*, const models::Message*> lastPrivateMessages(const models::SubAccount& account) {
  QHash<const models::Friend*, const models::Message*> last;
  for (const ConversationPtr& conversation : account.conversations) {
    // Walks back from the end and stops at the first message that is no notice.
    for (const models::Message& message : conversation->keyMessages() | std::views::reverse) {
      if (message.isNotice()) continue;
      last.insert(conversation->peer.get(), &message);
      break;
    }
  }
  return last;
}

}  // namespace

ContactListModel::ContactListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                                   ContactLayout layout, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      home_(home),
      account_(std::move(account)),
      layout_(layout),
      subscription_(state_, [this] { refresh(); }) {
  followLanguage(this, &ContactListModel::textsChanged);
  // The selected row follows the pane open in home_, so a change there needs new rows too.
  connect(&home_, &HomeModel::changed, this, &ContactListModel::refresh);
  // The signals tell only of later changes; this fills the list for the first time.
  refresh();
}

ContactListModel::~ContactListModel() = default;

int ContactListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ContactRow& row = rows_[index.row()];
  switch (role) {
    case KindRole: return row.kind;
    case PaneKeyRole: return row.paneKey;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case TimeRole: return row.time;
    case IconRole: return row.icon;
    case AvatarRole: return avatarMap(row.avatar);
    case BadgeRole: return row.badge;
    case ActionRole: return row.action;
    case SelectedRole: return row.selected;
    case CardsRole: return row.cards;
    case KeyRole: return row.key;
    default: return {};
  }
}

QHash<int, QByteArray> ContactListModel::roleNames() const {
  return {{KindRole, "kind"},         {PaneKeyRole, "paneKey"}, {TitleRole, "title"},
          {SubtitleRole, "subtitle"}, {TimeRole, "time"},       {IconRole, "icon"},
          {AvatarRole, "avatar"},     {BadgeRole, "badge"},     {ActionRole, "action"},
          {SelectedRole, "selected"}, {CardsRole, "cards"},     {KeyRole, "key"}};
}

QString ContactListModel::title() { return t(QStringLiteral("联系人")); }

// Compares the raw text, while refresh trims and lowercases it: an added blank is reported as a
// change but finds the same contacts.
void ContactListModel::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  emit searchChanged();
  refresh();
}

// The phone's search says nothing until something is typed; the other layouts then explain how to
// add a friend.
QString ContactListModel::emptyText() const {
  if (layout_ == ContactLayout::phoneSearch) {
    return search_.trimmed().isEmpty() ? QString() : t(QStringLiteral("没有匹配的联系人"));
  }
  return search_.trimmed().isEmpty() ? t(QStringLiteral("还没有联系人，点右上角加好友"))
                                     : t(QStringLiteral("没有找到相关联系人"));
}

// The key is also the one-part pane key, so open and the selection work for an entry as they do
// for a contact.
ContactRow ContactListModel::entryRow(const QString& key, const QString& title, const QString& icon,
                                      qint64 badge) const {
  ContactRow row{.key = key, .kind = QStringLiteral("entry"), .paneKey = {key}, .title = title, .icon = icon};
  row.badge = badge;
  return row;
}

// The rows above the contacts: recoveries first in either layout, then card strips on the phone's
// tab or entries with a badge in the column. A group with nothing in it adds no row.
QList<ContactRow> ContactListModel::fixedRows(qint64 nowMs) const {
  QList<ContactRow> rows;
  const bool phone = layout_ == ContactLayout::phoneTab;
  if (!account_->recoveries.isEmpty()) {
    rows.append({.key = kRecoveriesHeading,
                 .kind = QStringLiteral("section"),
                 .title = phone ? counted("恢复好友", account_->recoveries.size()) : t(QStringLiteral("恢复好友")),
                 .action = t(QStringLiteral("全部确认"))});
    const models::Time now = models::timeFromMilliseconds(nowMs);
    for (const models::FriendRequest& request : account_->recoveries) {
      const QString name = recoveryName(*account_, request).value_or(unknownName());
      // refresh builds the same key for recoveries_; if the two differed, confirming this row
      // would find no request. A request without an id has an empty last part.
      ContactRow row{.key = joinedKey({QStringLiteral("recovery"), request.sid, request.reqId.value_or(QString())}),
                     .kind = QStringLiteral("recovery"),
                     .title = name};
      row.subtitle = t(QStringLiteral("{p0}，你换设备后对方请求恢复好友"),
                       {{QStringLiteral("p0"), timeAgo(request.at, now)}});
      row.avatar = {.seed = request.sid, .label = name};
      rows.append(std::move(row));
    }
  }
  if (phone) {
    rows.append(phoneStrips(models::timeFromMilliseconds(nowMs)));
    return rows;
  }
  // requestStrip is given whole seconds: 5500 ms becomes 5.
  const RequestStrip strip = requestStrip(*account_, nowMs / 1000);
  if (strip.shown) {
    rows.append(entryRow(QStringLiteral("requests"), t(QStringLiteral("新的联系人请求")), QStringLiteral("👋"),
                         strip.received));
  }
  const auto disconnected = std::ranges::distance(account_->disconnectedFriends());
  if (disconnected > 0) {
    rows.append(entryRow(QStringLiteral("disconnected"), t(QStringLiteral("断联人")), QStringLiteral("🔗"),
                         disconnected));
  }
  return rows;
}

// Each group is a heading with the full count and one row of at most three cards: five open
// requests give a heading with 5 and three cards.
QList<ContactRow> ContactListModel::phoneStrips(models::Time now) const {
  QList<ContactRow> rows;
  QList<RequestItem> items = requestItems(*account_, now);
  // Expired requests go before the counting, so they neither show in the heading nor take a card's
  // place.
  items.removeIf([](const RequestItem& item) { return item.expired; });
  if (!items.isEmpty()) {
    rows.append({.key = kRequestsHeading,
                 .kind = QStringLiteral("section"),
                 .title = counted("新的联系人请求", items.size()),
                 .action = t(QStringLiteral("更多"))});
    ContactRow strip{.key = QStringLiteral("cards\nrequests"), .kind = QStringLiteral("cards")};
    // QList::first must not be asked for more than the list holds, hence the smaller number: two
    // items give two cards.
    for (const RequestItem& item : items.first(std::min<qsizetype>(kStripCards, items.size()))) {
      const bool received = item.kind() == RequestKind::received;
      strip.cards.append(card(item.key(), received ? QStringLiteral("received") : QStringLiteral("sent"), item.name,
                              item.text, timeAgo(item.time, now)));
    }
    rows.append(std::move(strip));
  }
  QList<FriendPtr> disconnected;
  for (const FriendPtr& contact : account_->disconnectedFriends()) disconnected.append(contact);
  if (!disconnected.isEmpty()) {
    // With three or fewer the strip already shows everybody, so the action stays empty, and
    // sectionAction then ignores the heading.
    rows.append({.key = kDisconnectedHeading,
                 .kind = QStringLiteral("section"),
                 .title = counted("断联人", disconnected.size()),
                 .action = disconnected.size() > kStripCards ? t(QStringLiteral("更多")) : QString()});
    ContactRow strip{.key = QStringLiteral("cards\ndisconnected"), .kind = QStringLiteral("cards")};
    for (const FriendPtr& contact : disconnected.first(std::min<qsizetype>(kStripCards, disconnected.size()))) {
      strip.cards.append(card(contact->sid, {}, contact->displayName(unknownName()), contact->reapplyNote,
                              disconnectedStatus(*account_, *contact, now)));
    }
    rows.append(std::move(strip));
  }
  return rows;
}

// The column's heading is the bare title. The phone's has the count and, as its action, the name
// of the order now in use, not of the one a tap would bring.
ContactRow ContactListModel::contactsHeading(qsizetype count) const {
  if (layout_ == ContactLayout::column) {
    return {.key = kContactsHeading, .kind = QStringLiteral("section"), .title = title()};
  }
  return {.key = kContactsHeading,
          .kind = QStringLiteral("section"),
          .title = counted("联系人", count),
          .action = sortByName_ ? t(QStringLiteral("名称")) : t(QStringLiteral("最近添加"))};
}

// last is null for a friend without a message to show; subtitle and time then stay empty.
ContactRow ContactListModel::contactRow(const FriendPtr& contact, const models::Message* last, qint64 nowMs) const {
  ContactRow row{.kind = QStringLiteral("contact"),
                 .paneKey = {QStringLiteral("friend"), contact->sid},
                 .title = contact->displayName(unknownName())};
  row.key = joinedKey(row.paneKey);
  if (last) {
    row.subtitle = chat::messagePreview(*last);
    row.time = formatTime(last->at(), models::timeFromMilliseconds(nowMs));
  }
  row.avatar = chat::friendAvatar(*contact);
  return row;
}

// No match at all gives no rows, not even headings. Otherwise both headings appear: two contacts
// and no disconnected friend give a heading with 2, two rows and a heading with 0. Disconnected
// rows have no pane key and are not put in contacts_, so open and chooseMenu pass over them.
QList<ContactRow> ContactListModel::searchRows(const QString& query, qint64 nowMs) {
  const ContactSearchResult found = searchContacts(*account_, query);
  // Cleared before the early return, so no friend from the last search stays behind.
  contacts_.clear();
  if (found.contacts.isEmpty() && found.disconnected.isEmpty()) return {};
  QList<ContactRow> rows{{.key = kContactsHeading,
                          .kind = QStringLiteral("section"),
                          .title = counted("联系人", found.contacts.size())}};
  const auto lastMessages = lastPrivateMessages(*account_);
  for (const FriendPtr& contact : found.contacts) {
    ContactRow row = contactRow(contact, lastMessages.value(contact.get()), nowMs);
    contacts_.insert(row.key, contact);
    rows.append(std::move(row));
  }
  rows.append({.key = kDisconnectedHeading,
               .kind = QStringLiteral("section"),
               .title = counted("断联人", found.disconnected.size())});
  const models::Time now = models::timeFromMilliseconds(nowMs);
  for (const FriendPtr& contact : found.disconnected) {
    ContactRow row{.key = joinedKey({QStringLiteral("disconnected"), contact->sid}),
                   .kind = QStringLiteral("disconnected"),
                   .title = contact->displayName(unknownName())};
    row.subtitle = contact->reapplyNote.isEmpty() ? t(QStringLiteral("点击重新申请")) : contact->reapplyNote;
    row.time = disconnectedStatus(*account_, *contact, now);
    row.avatar = chat::friendAvatar(*contact);
    rows.append(std::move(row));
  }
  return rows;
}

// Rows and lookup maps are made together from one reading of the clock, so all times in the list
// agree. rowsChanged goes out only when the list turns empty or stops being so; other changes
// reach the view through applyRows.
void ContactListModel::refresh() {
  const bool hadNone = noContacts_;
  const qint64 nowMs = clock_.nowMs();
  const QString query = search_.trimmed().toLower();
  if (layout_ == ContactLayout::phoneSearch) {
    QList<ContactRow> found = searchRows(query, nowMs);
    // Here a match among the disconnected friends is enough to count as not empty; in the other
    // layouts only contacts count.
    noContacts_ = found.isEmpty();
    applyRows(rows_, std::move(found));
    if (hadNone != noContacts_) emit rowsChanged();
    return;
  }
  // A search hides recoveries, requests and disconnected friends and leaves the heading with the
  // matching contacts.
  QList<ContactRow> next = query.isEmpty() ? fixedRows(nowMs) : QList<ContactRow>{};
  // Only the phone's tab can be in the recent order, and only until the user switches it to names.
  const QList<FriendPtr> listed = layout_ == ContactLayout::phoneTab && !sortByName_
                                      ? recentContacts(*account_, query)
                                      : listedContacts(*account_, query);
  next.append(contactsHeading(listed.size()));
  QHash<QString, FriendPtr> contacts;
  const auto lastMessages = lastPrivateMessages(*account_);
  for (const FriendPtr& contact : listed) {
    ContactRow row = contactRow(contact, lastMessages.value(contact.get()), nowMs);
    contacts.insert(row.key, contact);
    next.append(std::move(row));
  }
  QHash<QString, models::FriendRequest> recoveries;
  for (const models::FriendRequest& request : account_->recoveries) {
    recoveries.insert(joinedKey({QStringLiteral("recovery"), request.sid, request.reqId.value_or(QString())}),
                      request);
  }
  // Rows without a pane key are left out first, as an empty key in home_ would otherwise mark
  // every one of them.
  for (ContactRow& row : next) row.selected = !row.paneKey.isEmpty() && home_.paneKeyParts() == row.paneKey;
  // The maps are replaced before the rows, so code that reacts to the new rows finds the friends
  // and requests that belong to them.
  contacts_ = std::move(contacts);
  recoveries_ = std::move(recoveries);
  noContacts_ = contacts_.isEmpty();
  applyRows(rows_, std::move(next));
  if (hadNone != noContacts_) emit rowsChanged();
}

void ContactListModel::addFriend() { home_.open({QStringLiteral("new"), QStringLiteral("1")}); }

// Headings, recoveries, card strips and disconnected search results have no pane key, so opening
// them does nothing.
void ContactListModel::open(int row) {
  if (row < 0 || row >= rows_.size() || rows_[row].paneKey.isEmpty()) return;
  home_.open(rows_[row].paneKey);
}

QVariantList ContactListModel::menuEntries(int row) const {
  if (row < 0 || row >= rows_.size() || rows_[row].kind != u"contact") return {};
  return {QVariantMap{{QStringLiteral("label"), t(QStringLiteral("发消息"))},
                      {QStringLiteral("icon"), QStringLiteral("💬")},
                      {QStringLiteral("destructive"), false}}};
}

// Entry 0 is the only one menuEntries offers. A row that is no contact has no friend in contacts_,
// and the null result ends it.
void ContactListModel::chooseMenu(int row, int entry) {
  if (entry != 0 || row < 0 || row >= rows_.size()) return;
  const FriendPtr contact = contacts_.value(rows_[row].key);
  if (contact) chatPageHooks().showChatPage(account_, contact, {});
}

void ContactListModel::confirmRecovery(int row) {
  startDetached(confirmRecoveryNow(row), QStringLiteral("confirm recovery"));
}

// The kind of heading decides the action. The contacts heading sorts only on the phone's tab;
// elsewhere a tap on it has no effect.
void ContactListModel::sectionAction(int row) {
  if (row < 0 || row >= rows_.size()) return;
  const QString& key = rows_[row].key;
  if (key == kRecoveriesHeading) {
    confirmAll();
  } else if (key == kRequestsHeading) {
    home_.open({QStringLiteral("requests")});
  } else if (key == kDisconnectedHeading && !rows_[row].action.isEmpty()) {
    home_.open({QStringLiteral("disconnected")});
  } else if (key == kContactsHeading && layout_ == ContactLayout::phoneTab) {
    toggleSort();
  }
}

void ContactListModel::toggleSort() {
  sortByName_ = !sortByName_;
  refresh();
  // refresh stays silent while the list is not empty, so the new order is reported here.
  emit rowsChanged();
}

void ContactListModel::confirmAll() { startDetached(confirmAllNow(), QStringLiteral("confirm all recoveries")); }

// The row number is turned into a request before the first wait, because a refresh in the meantime
// can move the rows and replace recoveries_.
QCoro::Task<void> ContactListModel::confirmRecoveryNow(int row) {
  if (row < 0 || row >= rows_.size()) co_return;
  const auto found = recoveries_.constFind(rows_[row].key);
  if (found == recoveries_.cend()) co_return;
  // An error left from earlier would otherwise be shown as the reason if this confirmation fails.
  state_.clearLastError();
  QCoro::Task<void> confirming = acceptRecovery(state_, account_, *found);
  co_await reportConfirmation(std::move(confirming));
}

QCoro::Task<void> ContactListModel::confirmAllNow() {
  state_.clearLastError();
  QCoro::Task<void> confirming = state_.acceptAllRecoveries(account_);
  co_await reportConfirmation(std::move(confirming));
}

// Waits for either kind of confirmation and speaks up only when it throws. The reason is the
// state's last error, or the text of the exception when the state has none.
QCoro::Task<void> ContactListModel::reportConfirmation(QCoro::Task<void> confirming) {
  QPointer<ContactListModel> self(this);
  std::exception_ptr failure;
  try {
    co_await std::move(confirming);
  } catch (...) {
    failure = std::current_exception();
  }
  // The model may be gone after the wait, so self is tested before state_ and ui_ are used.
  if (!failure || !self) co_return;
  const QString reason = state_.lastError().value_or(errorText(failure));
  showSnack(ui_, t(QStringLiteral("确认失败，请稍后重试：{p0}"), {{QStringLiteral("p0"), reason}}));
}

}  // namespace velaro::app

#include "moc_contact_list_model.cpp"
