#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <vector>

#include "bindings/account_records.h"
#include "bindings/messaging_records.h"
#include "bindings/secret_bytes.h"
#include "models/broadcast.h"
#include "models/call_log.h"
#include "models/chat_backup.h"
#include "models/contact_copy.h"
#include "models/favorites.h"
#include "models/friends.h"
#include "models/groups.h"
#include "models/link_preset.h"
#include "models/moments.h"
#include "models/multi_send.h"
#include "models/ordered_map.h"
#include "models/requests.h"
#include "models/sticker.h"
#include "models/thread.h"

// The root of the account model: a master identity, its sub-accounts and the
// relay-side state that sub-accounts sharing a SID have in common. The
// application state creates, changes and saves them on the UI thread; the
// model starts no work of its own.
namespace velaro::app::models {

// Ids of inbox items already handled, oldest first. At most 10,000 are kept:
// each addition beyond that evicts the oldest one.
class SeenIds {
 public:
  static constexpr qsizetype limit = 10'000;

  void add(const QString& id);
  bool contains(const QString& id) const { return ids_.contains(id); }
  qsizetype size() const { return ids_.size(); }
  auto begin() const { return ids_.begin(); }
  auto end() const { return ids_.end(); }

 private:
  OrderedSet<QString> ids_;
};

// What all sub-accounts of a master with the same SID share.
struct SidState {
  std::optional<DeviceKeys> device;   // the device key and the current EK
  std::optional<EkKeys> prevEk;       // kept so that envelopes sealed to it still open
  bool inUseElsewhere = false;        // another device now serves the SID
  std::optional<QString> relayError;  // the last error the relay reported; memory only
  SeenIds seen;

  void markSeen(const QString& id) { seen.add(id); }
  bool isSeen(const QString& id) const { return seen.contains(id); }
};

class SubAccount;

// One identity, made from one recovery phrase. Its sub-accounts point back
// at it, so it stays where it was made.
class MasterAccount {
 public:
  MasterAccount(QString masterId, SecretBytes key, QString label = {})
      : id(std::move(masterId)), localKey(std::move(key)), note(std::move(label)) {}
  MasterAccount(const MasterAccount&) = delete;
  MasterAccount& operator=(const MasterAccount&) = delete;

  QString id;
  SecretBytes localKey;  // seals the master's side files; never written
  QString note;
  bool messageSound = true;
  bool sentSound = true;
  bool otherAccountSound = false;
  bool messageVibrate = true;
  bool callRingtone = true;
  bool autoAcceptFriends = false;
  QList<std::shared_ptr<SubAccount>> subs;  // in the user's order
  OrderedMap<QString, SidState> sids;

  auto openAccounts() const;
  auto accountsOf(QString sid) const;
  // The state of the SID, made empty and kept on first use.
  SidState& sidState(const QString& sid) { return sids[sid]; }
};

// One sub-account of a master, with everything kept per sub-account. Its
// friends are shared with its conversations.
class SubAccount {
 public:
  SubAccount(SubAccountKeys accountKeys, MasterAccount& owner, QString label = {})
      : keys(std::move(accountKeys)), note(std::move(label)), master_(&owner) {}
  SubAccount(const SubAccount&) = delete;
  SubAccount& operator=(const SubAccount&) = delete;

  SubAccountKeys keys;
  QString note;
  QString avatar;    // the own preset avatar
  QString nickname;  // normalised
  QList<std::shared_ptr<Friend>> friends;
  QList<std::shared_ptr<Conversation>> conversations;
  QList<std::shared_ptr<Group>> groups;
  QList<GroupDraft> groupDrafts;
  QList<GroupInvite> groupInvites;
  QList<FriendRequest> requests;
  QList<FriendRequest> recoveries;  // requests to restore an existing friendship
  std::int64_t lastMaintain = 0;
  OrderedMap<QString, Time> invites;            // issued invite tokens with their expiry
  OrderedMap<QString, PendingRequest> pending;  // by peer SID
  std::int64_t keybookSeq = 1;
  OrderedMap<QString, QList<std::int64_t>> requestLog;  // friend requests sent, by SID
  OrderedMap<QString, QString> blocked;                 // SID to the name it had when blocked
  std::vector<ChatBackup> backups;
  OrderedSet<QString> profileUnsent;  // friends still to receive the nickname and avatar
  OrderedMap<QString, std::int64_t> referrals;
  OrderedMap<QString, std::int64_t> copyInvites;
  std::optional<ContactCopyJob> copyIn;
  OrderedMap<QString, QString> referralInvites;
  QList<QString> linkRootTokens;  // newest first
  OrderedMap<QString, std::int64_t> linkTokenLifetimes;
  QList<LinkPreset> linkHistory;
  bool closed = false;
  QList<MultiSend> multiSends;
  QList<Broadcast> broadcasts;
  QList<CallLog> callLogs;
  QList<Moment> moments;
  std::int64_t unseen = 0;
  OrderedMap<QString, FriendFeed> feeds;
  QList<MomentNotice> notices;
  QList<FavItem> favorites;
  QList<StickerItem> stickers;

  MasterAccount& master() const { return *master_; }
  const QString& sid() const { return keys.sid; }
  const QString& username() const { return keys.username; }
  const QByteArray& ikPub() const { return keys.ik_pub; }

  // The state this sub-account shares with the others of its SID.
  SidState& net() const { return master_->sidState(keys.sid); }
  const std::optional<DeviceKeys>& device() const { return net().device; }
  void setDevice(std::optional<DeviceKeys> device) { net().device = std::move(device); }
  const std::optional<EkKeys>& prevEk() const { return net().prevEk; }
  void setPrevEk(std::optional<EkKeys> prevEk) { net().prevEk = std::move(prevEk); }
  bool inUseElsewhere() const { return net().inUseElsewhere; }
  void markInUseElsewhere() { net().inUseElsewhere = true; }
  const std::optional<QString>& relayError() const { return net().relayError; }
  void setRelayError(std::optional<QString> error) { net().relayError = std::move(error); }
  void markSeen(const QString& id) { net().markSeen(id); }
  bool isSeen(const QString& id) const { return net().isSeen(id); }

  // The other sub-accounts of the master with the same SID, closed or not.
  auto siblings() const;

  const std::optional<QByteArray>& avatarImage() const { return avatarImage_; }
  const QString& avatarVer() const { return avatarVer_; }
  void setAvatarImage(std::optional<QByteArray> image);

  bool isBlocked(const QString& sid) const { return blocked.contains(sid); }
  auto connectedFriends() const {
    return friends | std::views::filter([this](const auto& contact) {
             return contact->connected && !isBlocked(contact->sid);
           });
  }
  auto disconnectedFriends() const {
    return friends | std::views::filter([this](const auto& contact) {
             return !contact->connected && !isBlocked(contact->sid);
           });
  }
  // Unread messages of all threads, notice threads included.
  std::int64_t unread() const;

 private:
  MasterAccount* master_;
  std::optional<QByteArray> avatarImage_;
  QString avatarVer_;
};

inline auto MasterAccount::openAccounts() const {
  return subs | std::views::filter([](const auto& sub) { return !sub->closed; });
}

inline auto MasterAccount::accountsOf(QString sid) const {
  return subs | std::views::filter([sid = std::move(sid)](const auto& sub) { return sub->sid() == sid; });
}

inline auto SubAccount::siblings() const {
  return master_->accountsOf(keys.sid) |
         std::views::filter([this](const auto& sub) { return sub.get() != this; });
}

}  // namespace velaro::app::models
