/*
 * Resolves a broadcast's recipient SIDs against the account's friends and lists them as rows for a
 * view. The constructor fills the rows once, and the state subscription then runs refresh on each
 * notification, which builds a complete new list and passes it with the current one to applyRows.
 * Reading a role and opening a chat both work on those stored rows, so they see the friend records
 * as of the last refresh.
 */
#include "screens/broadcast/broadcast_member_list_model.h"

#include <algorithm>

#include "chat/avatar_map.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "screens/chat/chat_page_hooks.h"

namespace velaro::app {

// An unknown SID still gets a row: the placeholder name, an avatar seeded from the SID and a null
// contact, which is what later makes the row not openable.
RecipientRow recipientRow(const models::SubAccount& account, const QString& sid) {
  const auto known = std::ranges::find(account.friends, sid, &models::Friend::sid);
  if (known == account.friends.end()) {
    const QString unknown = t(QStringLiteral("未知用户"));
    return {.key = sid, .name = unknown, .avatar = {.seed = sid, .label = unknown}, .contact = nullptr};
  }
  const FriendPtr& contact = *known;
  return {.key = sid,
          .name = contact->displayName(t(QStringLiteral("未知用户"))),
          .avatar = chat::friendAvatar(*contact),
          .contact = contact};
}

BroadcastMemberListModel::BroadcastMemberListModel(AppState& state, AccountPtr account, models::Broadcast broadcast,
                                                   QObject* parent)
    : KeyedListModel(parent),
      account_(std::move(account)),
      broadcast_(std::move(broadcast)),
      subscription_(state, [this] { refresh(); }) {
  followLanguage(this, &BroadcastMemberListModel::textsChanged);
  refresh();
}

int BroadcastMemberListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BroadcastMemberListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const RecipientRow& row = rows_[index.row()];
  switch (role) {
    case SidRole: return row.key;
    case NameRole: return row.name;
    case AvatarRole: return avatarMap(row.avatar);
    case OpenableRole: return row.contact != nullptr;
    default: return {};
  }
}

QHash<int, QByteArray> BroadcastMemberListModel::roleNames() const {
  return {{SidRole, "sid"}, {NameRole, "name"}, {AvatarRole, "avatar"}, {OpenableRole, "openable"}};
}

QString BroadcastMemberListModel::heading() const {
  return t(QStringLiteral("成员（{p0}）"), {{QStringLiteral("p0"), QString::number(broadcast_.sids.size())}});
}

void BroadcastMemberListModel::open(int row) {
  // The row number comes from the view, so it is checked against the current rows; a row with a
  // null contact has no friend to open a chat with.
  if (row < 0 || row >= rows_.size() || !rows_[row].contact) return;
  chatPageHooks().showChatPage(account_, rows_[row].contact, QString());
}

void BroadcastMemberListModel::refresh() {
  QList<RecipientRow> next;
  // A SID listed twice shows once: the rows are keyed by it.
  for (const QString& sid : broadcast_.sids) {
    // The first occurrence keeps its place: SIDs A, B, A give the rows A, B. The scan is over the
    // rows built so far, so the cost grows with the square of the list.
    if (std::ranges::none_of(next, [&](const RecipientRow& row) { return row.key == sid; }))
      next.append(recipientRow(*account_, sid));
  }
  applyRows(rows_, std::move(next));
}

}  // namespace velaro::app

#include "moc_broadcast_member_list_model.cpp"
