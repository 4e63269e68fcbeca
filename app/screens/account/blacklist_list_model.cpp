/*
 * Presents an account's blocked SIDs as list rows, computed afresh from the account on each state
 * notification and then applied to the held list. The account stays the source: remove() changes
 * the state and leaves the rows to the next refresh instead of editing them.
 */
#include "screens/account/blacklist_list_model.h"

#include "chat/avatar_map.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

QList<BlockedRow> blockedRows(const models::SubAccount& account) {
  QList<BlockedRow> rows;
  for (const auto& [sid, keptName] : account.blocked) {
    // Starts from the name kept when blocking and an avatar seeded by the SID, which remain when
    // no friend has this SID.
    BlockedRow row{.key = sid, .name = keptName, .avatar = {.seed = sid, .label = keptName}};
    for (const FriendPtr& contact : account.friends) {
      if (contact->sid != sid) continue;
      row.name = contact->displayName(keptName);
      row.avatar = chat::friendAvatar(*contact);
      // Keeps the avatar's label equal to the name shown beside it.
      row.avatar.label = row.name;
    }
    rows.append(std::move(row));
  }
  return rows;
}

}  // namespace

BlacklistListModel::BlacklistListModel(AccountPageServices services, AccountPtr account, QObject* parent)
    : KeyedListModel(parent),
      state_(services.state),
      ui_(services.ui),
      account_(std::move(account)),
      subscription_(services.state, [this] { refresh(); }) {
  refresh();
}

void BlacklistListModel::refresh() {
  // Read before the rows change, so the signal marks only a switch between empty and filled; going
  // from 2 rows to 1 emits nothing.
  const bool wasEmpty = empty();
  applyRows(rows_, blockedRows(*account_));
  if (wasEmpty != empty()) emit emptyChanged();
}

void BlacklistListModel::remove(const QString& sid) {
  // A repeated tap on a SID already unblocked shows no second message.
  if (!account_->isBlocked(sid)) return;
  state_.unblock(account_, sid);
  showSnack(ui_, QStringLiteral("已移出黑名单"));
}

int BlacklistListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BlacklistListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const BlockedRow& row = rows_[index.row()];
  switch (role) {
    case SidRole:
      return row.key;
    case NameRole:
      return row.name;
    case AvatarRole:
      return avatarMap(row.avatar);
    default:
      return {};
  }
}

QHash<int, QByteArray> BlacklistListModel::roleNames() const {
  return {{SidRole, "sid"}, {NameRole, "name"}, {AvatarRole, "avatar"}};
}

}  // namespace velaro::app

#include "moc_blacklist_list_model.cpp"
