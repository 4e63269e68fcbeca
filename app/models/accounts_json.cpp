/*
 * Turns the account model into JSON and back: a master with its sub-accounts, the state of one
 * SID, and the profile pictures, which go into an object of their own. Tables tie JSON names to
 * members and serve both writing and reading; lists that need a filter, a derived map key or the
 * friends at hand are handled between the tables. masterToJson names friends by SID only, while
 * subAccountFromJson reads whole friends, and reads them before the conversations that refer to
 * them. Pictures are matched to friends already in the sub-account, so avatarsFromJson comes last.
 */
#include "models/accounts_json.h"

#include "models/friends_json.h"
#include "models/groups_json.h"
#include "models/json_keys.h"
#include "models/key_records_json.h"
#include "models/requests_json.h"
#include "models/thread_json.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype maxAvatarBytes = 30'000;

// WhenOff goes with the switches that start as true in MasterAccount and WhenSet with those that
// start as false, so a changed default needs its policy changed too.
constexpr auto masterSwitchKeys = std::tuple{
    key<Always>("note", &MasterAccount::note),
    key<WhenOff, Lenient<bool>>("messageSound", &MasterAccount::messageSound),
    key<WhenOff, Lenient<bool>>("sentSound", &MasterAccount::sentSound),
    key<WhenSet, Lenient<bool>>("otherAccountSound", &MasterAccount::otherAccountSound),
    key<WhenOff, Lenient<bool>>("messageVibrate", &MasterAccount::messageVibrate),
    key<WhenOff, Lenient<bool>>("callRingtone", &MasterAccount::callRingtone),
    key<WhenSet, Lenient<bool>>("autoAcceptFriends", &MasterAccount::autoAcceptFriends),
};
constexpr auto subsKey = "subs";
// Apart from the switches because masterToJson writes it after the sub-accounts.
constexpr auto sidsKey = key<Always>("sids", &MasterAccount::sids);

// The seen ids are read in order with the same bound as at run time.
struct SeenList {
  static Json write(const SeenIds& seen) {
    Json list = Json::array();
    for (const QString& id : seen) list.push_back(textToJson(id));
    return list;
  }
  static void read(const Json& json, SeenIds& seen) {
    QList<QString> ids;
    Codec<QList<QString>>::read(json, ids);
    // Going through add applies the limit: of 10,002 distinct stored ids the first two are evicted
    // and the newest 10,000 stay.
    for (const QString& id : ids) seen.add(id);
  }
};

// relayError has no key here, as it lives in memory only.
constexpr auto sidStateKeys = std::tuple{
    key<Always>("device", &SidState::device),
    key<Always>("prevEk", &SidState::prevEk),
    key<Always>("inUseElsewhere", &SidState::inUseElsewhere),
    key<Always, SeenList>("seen", &SidState::seen),
};

// A stored contact copy that cannot be taken up reads as none.
struct CopyJob {
  // Dereferences the job, so it must be set; the key is WhenPresent for that reason.
  static Json write(const std::optional<ContactCopyJob>& job) { return ContactCopyJob::toJson(*job); }
  static void read(const Json& json, std::optional<ContactCopyJob>& job) {
    job = ContactCopyJob::fromJson(json);
  }
};

// Only groups that have a log key are written.
struct LoggedGroups {
  static Json write(const QList<std::shared_ptr<Group>>& groups) {
    Json list = Json::array();
    for (const auto& group : groups) {
      // A group without its log key is dropped from the saved list, so it does not come back after
      // a reload.
      if (group->hk) list.push_back(groupToJson(*group));
    }
    return list;
  }
  static void read(const Json& json, QList<std::shared_ptr<Group>>& groups) {
    Codec<QList<std::shared_ptr<Group>>>::read(json, groups);
  }
};

using S = SubAccount;

// In written order: these keys, "pending", the request keys, the friends,
// the tail keys and "conversations".
constexpr auto subHeadKeys = std::tuple{
    key<Required>("sid", nested(&S::keys, &SubAccountKeys::sid)),
    key<Required>("uid", nested(&S::keys, &SubAccountKeys::uid)),
    key<Required>("username", nested(&S::keys, &SubAccountKeys::username)),
    key<Required>("ikPub", nested(&S::keys, &SubAccountKeys::ik_pub)),
    key<Always>("note", &S::note),
    key<WhenNotEmpty>("avatar", &S::avatar),
    key<WhenNotEmpty>("nickname", &S::nickname),
    key<Always>("closed", &S::closed),
    key<Always>("lastMaintain", &S::lastMaintain),
    key<Always>("keybookSeq", &S::keybookSeq),
    key<Always>("invites", &S::invites),
    key<Always>("requestLog", &S::requestLog),
    key<Always>("blocked", &S::blocked),
    key<WhenNotEmpty>("profileUnsent", &S::profileUnsent),
    key<WhenNotEmpty>("referrals", &S::referrals),
    key<WhenNotEmpty>("copyInvites", &S::copyInvites),
    key<WhenPresent, CopyJob>("copyIn", &S::copyIn),
    key<WhenNotEmpty>("referralInvites", &S::referralInvites),
    key<WhenNotEmpty>("linkRootTokens", &S::linkRootTokens),
    key<WhenNotEmpty>("linkTokenLifetimes", &S::linkTokenLifetimes),
    key<WhenNotEmpty>("linkHistory", &S::linkHistory),
    key<Always>("backups", &S::backups),
};
// Stored as a plain array although the member is a map: each request carries its peer SID, from
// which the map key is rebuilt.
constexpr auto pendingKey = "pending";
constexpr auto requestKeys =
    std::tuple{key<Always>("requests", &S::requests), key<Always>("recoveries", &S::recoveries)};
constexpr auto friendsKey = key<Always>("friends", &S::friends);
// Stands in for "friends" when those are left out; subAccountFromJson looks only at "friends", so
// whole friends must be under that key before reading.
constexpr auto friendSidsKey = "friendSids";
constexpr auto subTailKeys = std::tuple{
    key<WhenNotEmpty>("multiSends", &S::multiSends),   key<WhenNotEmpty>("broadcasts", &S::broadcasts),
    key<WhenNotEmpty>("callLogs", &S::callLogs),       key<WhenNotEmpty, LoggedGroups>("groups", &S::groups),
    key<WhenNotEmpty>("groupDrafts", &S::groupDrafts), key<WhenNotEmpty>("groupInvites", &S::groupInvites),
};
constexpr auto conversationsKey = "conversations";

// Each object of a list that may be absent, with its index for errors.
template <class Visit>
void forEachObject(const Json& object, const char* key, Visit visit) {
  const Json* list = presentValue(object, key);
  if (!list) return;
  // The inner catch adds the element's index and the outer one the list's name, so a fault in the
  // third sub-account is reported as element 2 under "subs". A value that is not an array gets the
  // name alone.
  try {
    const Json& array = requireArray(*list);
    for (std::size_t index = 0; index < array.size(); ++index) {
      try {
        visit(requireObject(array[index]));
      } catch (const JsonError& error) {
        throw error.inElement(index);
      }
    }
  } catch (const JsonError& error) {
    throw error.inKey(key);
  }
}

// Standard base64 of an image, or none for anything but a text of 1 to
// 30,000 bytes once decoded.
std::optional<QByteArray> avatarImage(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  auto decoded =
      QByteArray::fromBase64Encoding(QByteArray::fromStdString(value->get_ref<const std::string&>()),
                                     QByteArray::AbortOnBase64DecodingErrors);
  // Broken base64 throws, unlike a value of another type or a picture of unfit size, which just
  // counts as none.
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
    throw JsonError(JsonError::Kind::format, "avatar image is not base64");
  }
  // The limit is inclusive: 30,000 decoded bytes pass, 30,001 do not.
  if (decoded.decoded.isEmpty() || decoded.decoded.size() > maxAvatarBytes) return std::nullopt;
  return std::move(decoded.decoded);
}

}  // namespace

// Neither the id nor the local key is written; masterFromJson takes both as arguments.
Json masterToJson(const MasterAccount& master) {
  Json out = Json::object();
  out["v"] = 1;
  writeKeys(out, master, masterSwitchKeys);
  Json subs = Json::array();
  for (const auto& sub : master.subs) subs.push_back(subAccountToJson(*sub, /*withFriends=*/false));
  out[subsKey] = std::move(subs);
  writeKeys(out, master, std::tuple{sidsKey});
  return out;
}

// The master is on the heap before any sub-account is read, because each one keeps a pointer to
// it. Sub-accounts are appended as they are read, which keeps the user's order.
std::unique_ptr<MasterAccount> masterFromJson(const Json& json, QString id, SecretBytes localKey, Time now) {
  auto master = std::make_unique<MasterAccount>(std::move(id), std::move(localKey));
  readKeys(json, *master, masterSwitchKeys);
  readKeys(json, *master, std::tuple{sidsKey});
  forEachObject(json, subsKey,
                [&](const Json& sub) { master->subs.append(subAccountFromJson(sub, *master, now)); });
  return master;
}

Json sidStateToJson(const SidState& state) { return writeObject(state, sidStateKeys); }
SidState sidStateFromJson(const Json& json) { return readObject<SidState>(json, sidStateKeys); }

// The order of the steps is the order of the written keys. The own picture is not included;
// avatarsToJson carries it.
Json subAccountToJson(const SubAccount& sub, bool withFriends) {
  Json out = Json::object();
  writeKeys(out, sub, subHeadKeys);
  Json pending = Json::array();
  for (const auto& [peerSid, request] : sub.pending) pending.push_back(pendingToJson(request));
  out[pendingKey] = std::move(pending);
  writeKeys(out, sub, requestKeys);
  if (withFriends) {
    writeKeys(out, sub, std::tuple{friendsKey});
  } else {
    Json sids = Json::array();
    for (const auto& contact : sub.friends) sids.push_back(textToJson(contact->sid));
    out[friendSidsKey] = std::move(sids);
  }
  writeKeys(out, sub, subTailKeys);
  Json conversations = Json::array();
  for (const auto& conversation : sub.conversations) {
    // As with groups, a conversation that has no log key is skipped.
    if (conversation->hk) conversations.push_back(conversationToJson(*conversation));
  }
  out[conversationsKey] = std::move(conversations);
  return out;
}

// Starts from empty keys, which the Required entries of the head table fill in. The sub-account
// points back at the given master, which must therefore outlive it.
std::shared_ptr<SubAccount> subAccountFromJson(const Json& json, MasterAccount& master, Time now) {
  auto sub = std::make_shared<SubAccount>(SubAccountKeys{}, master);
  readKeys(json, *sub, subHeadKeys);
  forEachObject(json, pendingKey, [&](const Json& element) {
    PendingRequest request = pendingFromJson(element, now);
    // Copied out first, since the request is moved from in the same call that needs its SID. If
    // two entries name the same peer, the later one wins.
    const QString peerSid = request.peerSid;
    sub->pending.insertOrAssign(peerSid, std::move(request));
  });
  readKeys(json, *sub, requestKeys);
  // Must come before the conversations, which are given this friends list to find their contact
  // in.
  readKeys(json, *sub, std::tuple{friendsKey});
  readKeys(json, *sub, subTailKeys);
  forEachObject(json, conversationsKey, [&](const Json& element) {
    // A conversation that comes back null is left out without an error.
    if (auto conversation = conversationFromJson(element, sub->friends))
      sub->conversations.append(conversation);
  });
  return sub;
}

// "me" is absent without an own picture, while "f" is written even when empty and maps friend SIDs
// to base64.
Json avatarsToJson(const SubAccount& sub) {
  Json out = Json::object();
  if (sub.avatarImage()) out["me"] = sub.avatarImage()->toBase64().toStdString();
  Json friends = Json::object();
  for (const auto& contact : sub.friends) {
    if (contact->peerAvatarImage())
      friends[contact->sid.toStdString()] = contact->peerAvatarImage()->toBase64().toStdString();
  }
  out["f"] = std::move(friends);
  return out;
}

// Pictures absent from the JSON, or of unfit size, leave the present ones in place; nothing is
// cleared here. The loop runs over the sub-account's friends, so entries for other SIDs are
// ignored.
void avatarsFromJson(SubAccount& sub, const Json& json) {
  requireObject(json);
  // Every image is decoded before any is taken, so that text that is not
  // base64 leaves the sub-account and its friends as they were.
  std::optional<QByteArray> own = avatarImage(presentValue(json, "me"));
  // Plain pointers suffice, as the friends list that owns them does not change before they are
  // used.
  QList<std::pair<Friend*, QByteArray>> ofFriends;
  if (const Json* friends = presentValue(json, "f")) {
    requireObject(*friends);
    for (const auto& contact : sub.friends) {
      if (auto image = avatarImage(presentValue(*friends, contact->sid.toStdString().c_str())))
        ofFriends.append({contact.get(), std::move(*image)});
    }
  }
  // The setter also works out the picture's version, which is not stored in the JSON.
  if (own) sub.setAvatarImage(std::move(own));
  for (auto& [contact, image] : ofFriends) contact->setPeerAvatarImage(std::move(image));
}

}  // namespace velaro::app::models
