/*
 * Turns groups, their meta, drafts and received invitations into JSON and back through key tables.
 * A table ties each key to a field and to a rule for writing it, and the same table serves both
 * directions, so they change together. Nested records get their Codec before the tables that hold
 * them. A Group is split between groupKeys and metaKeys: groupFromJson builds the group, then
 * groupMetaFromJson fills in the rest and returns the values the caller has to apply. The fields
 * that Group::applyInfo sets are in neither table.
 */
#include "models/groups_json.h"

#include "models/json_keys.h"
#include "models/thread_json.h"

namespace velaro::app::models {

namespace {

// The same span as historyKept in groups.cpp, but a separate constant: if only one is changed,
// loading a group and recording a proposal trim the history by different ages.
constexpr std::int64_t proposalHistoryKept = 5'184'000;  // 60 days

// raw is stored beside the parsed fields because encoding those fields again need not give the
// exact bytes the proposer signed.
constexpr auto proposalKeys = std::tuple{
    key<Required>("raw", &GroupProposal::raw),
    key<Required>("id", &GroupProposal::id),
    key<Required>("type", &GroupProposal::type),
    key<Required>("proposer", &GroupProposal::proposer),
    key<Required>("sid", &GroupProposal::sid),
    key<Required>("text", &GroupProposal::text),
    key<Required>("rejoin", &GroupProposal::rejoin),
    key<Required>("expires", &GroupProposal::expires),
    key<Required>("approvals", &GroupProposal::approvals),
    key<Required>("rejects", &GroupProposal::rejects),
};

Json proposalToJson(const GroupProposal& proposal) { return writeObject(proposal, proposalKeys); }
GroupProposal proposalFromJson(const Json& json) { return readObject<GroupProposal>(json, proposalKeys); }

// These two keys are named because proposalRecordFromJson looks them up by themselves before it
// reads the whole table.
constexpr auto recordTypeKey = "type";
constexpr auto recordEndKey = "end";
constexpr auto proposalRecordKeys = std::tuple{
    key<Required>("id", &ProposalRecord::id),
    key<Always>(recordTypeKey, &ProposalRecord::type),
    key<Always>("proposer", &ProposalRecord::proposer),
    key<Always>("sid", &ProposalRecord::sid),
    key<Always>("text", &ProposalRecord::text),
    key<WhenSet>("rejoin", &ProposalRecord::rejoin),
    key<Always>("approvers", &ProposalRecord::approvers),
    key<WhenNotEmpty>("rejects", &ProposalRecord::rejects),
    key<Always>(recordEndKey, &ProposalRecord::end),
    key<Required>("endedAt", &ProposalRecord::endedAt),
};

Json proposalRecordToJson(const ProposalRecord& record) { return writeObject(record, proposalRecordKeys); }

// A record of an unknown (or missing) type or end is dropped.
std::optional<ProposalRecord> proposalRecordFromJson(const Json& json) {
  // An entry that is not an object throws here; only an object with an unusable type or end gives
  // nullopt.
  requireObject(json);
  // Checked before the full read, so that a record with an unknown value is passed over instead of
  // reaching readObject.
  if (!enumAt<ProposalType>(json, recordTypeKey) || !enumAt<ProposalEnd>(json, recordEndKey))
    return std::nullopt;
  return readObject<ProposalRecord>(json, proposalRecordKeys);
}

constexpr auto addedWelcomeKeys = std::tuple{
    key<Required>("epoch", &AddedWelcome::epoch),
    key<Required>("proposalId", &AddedWelcome::proposalId),
    key<Required>("proposer", &AddedWelcome::proposer),
    key<Required>("sid", &AddedWelcome::sid),
    key<Required>("welcome", &AddedWelcome::welcome),
};

Json addedWelcomeToJson(const AddedWelcome& welcome) { return writeObject(welcome, addedWelcomeKeys); }
AddedWelcome addedWelcomeFromJson(const Json& json) {
  return readObject<AddedWelcome>(json, addedWelcomeKeys);
}

// An invitation starts with the first four keys; the optional ones are stored once they hold
// something, and an expires of 0 is left out and reads back as the default 0.
constexpr auto memberInviteKeys = std::tuple{
    key<Required>("id", &MemberInvite::id),
    key<Required>("sid", &MemberInvite::sid),
    key<Required>("rejoin", &MemberInvite::rejoin),
    key<Required>("at", &MemberInvite::at),
    key<WhenPresent>("keyPackage", &MemberInvite::keyPackage),
    key<WhenPresent>("proposalId", &MemberInvite::proposalId),
    key<WhenNonZero>("expires", &MemberInvite::expires),
    key<WhenPresent>("committer", &MemberInvite::committer),
    key<WhenPresent>("welcome", &MemberInvite::welcome),
    key<WhenSet, Lenient<bool>>("outdated", &MemberInvite::outdated),
};

Json memberInviteToJson(const MemberInvite& invite) { return writeObject(invite, memberInviteKeys); }
MemberInvite memberInviteFromJson(const Json& json) {
  return readObject<MemberInvite>(json, memberInviteKeys);
}

}  // namespace

// These specializations stand outside the unnamed namespace because a template can only be
// specialized in a namespace that encloses it, and ahead of the tables below because a Codec must
// be specialized before its first use.
template <>
struct Codec<GroupProposal> : FunctionCodec<GroupProposal, proposalToJson, proposalFromJson> {};
template <>
struct Codec<AddedWelcome> : FunctionCodec<AddedWelcome, addedWelcomeToJson, addedWelcomeFromJson> {};
template <>
struct Codec<MemberInvite> : FunctionCodec<MemberInvite, memberInviteToJson, memberInviteFromJson> {};
// An early recall: [sender SID, kept until].
template <>
struct Codec<std::pair<QString, std::int64_t>>
    : FieldList<2, &std::pair<QString, std::int64_t>::first, &std::pair<QString, std::int64_t>::second> {};
// An acceptance of a draft: [SID, key package].
template <>
struct Codec<GroupAccept> : FieldList<2, &GroupAccept::sid, &GroupAccept::keyPackage> {};

namespace {

// The open proposals are a list; each is entered under its id, a later one
// replacing an earlier one in its place.
struct ProposalList {
  // Only the proposals are written, not the map keys, since read takes each key from the
  // proposal's own id.
  static Json write(const OrderedMap<QString, GroupProposal>& proposals) {
    Json list = Json::array();
    for (const auto& [id, proposal] : proposals) list.push_back(proposalToJson(proposal));
    return list;
  }
  static void read(const Json& json, OrderedMap<QString, GroupProposal>& proposals) {
    QList<GroupProposal> list;
    // The whole list is read before the map is cleared, so an entry that throws leaves the earlier
    // proposals in place.
    Codec<QList<GroupProposal>>::read(json, list);
    proposals.clear();
    for (GroupProposal& proposal : list) {
      const QString id = proposal.id;  // before the proposal moves
      proposals.insertOrAssign(id, std::move(proposal));
    }
  }
};

using ProposalHistory = ListSkipping<ProposalRecord, proposalRecordToJson, proposalRecordFromJson>;

// A Welcome is kept only while some creation invitee still has to receive it.
struct WhenWelcomePending {
  static constexpr bool required = false;
  // Used for both welcome and welcomeTo, so the two are stored together or not at all. Once
  // welcomeTo is empty, the next write leaves the Welcome out even if the group still holds it in
  // memory.
  static bool write(const Group& group, const auto&) { return group.welcome && !group.welcomeTo.isEmpty(); }
};

// The creation invitation is kept only with its invitees.
struct WhenCreationInvitees {
  static constexpr bool required = false;
  // The list itself is written under WhenNotEmpty, which is the same test, so the invitation id,
  // its expiry and the invitees appear together.
  static bool write(const Group& group, const auto&) { return !group.creationInvitees.isEmpty(); }
};

constexpr auto groupKeys = std::tuple{
    key<Required>("gid", &Group::gid),
    key<Required>("joinEpoch", &Group::joinEpoch),
    threadKeys::unread,
    threadKeys::hk,
    threadKeys::prevHk,
    threadKeys::pins,
    threadKeys::pinsEarly,
    threadKeys::reactions,
    key<WhenNotEmpty>("remarks", &Group::remarks),
    key<WhenNotEmpty>("names", &Group::names),
    key<WhenWelcomePending>("welcome", &Group::welcome),
    key<WhenWelcomePending>("welcomeTo", &Group::welcomeTo),
    key<WhenNotEmpty>("recalledEarly", &Group::recalledEarly),
    key<WhenNotEmpty>("invites", &Group::invites),
    key<WhenNotEmpty>("creator", &Group::creator),
    key<WhenCreationInvitees>("creationInviteId", &Group::creationInviteId),
    key<WhenCreationInvitees>("creationInviteExpires", &Group::creationInviteExpires),
    key<WhenNotEmpty>("creationInvitees", &Group::creationInvitees),
};

// The meta JSON holds fields of the group and the values the caller passes.
template <class G, class M>
struct MetaRecord {
  // Constness has to come from G and M, since a const MetaRecord would still hand out mutable
  // references. Writing uses const types and reading plain ones. Both members are references, so
  // the record must not outlive the group and the meta.
  G& group;
  M& meta;
};

// The accessors are generic lambdas returning auto&, so one table gives read-only fields for
// writing and assignable ones for reading. WhenNonZero leaves out a status of active, the
// enumerator with value 0, and GroupMeta starts as active; both must hold for a missing key to
// mean active. A new key for a group field also needs a line in groupMetaFromJson, or its value is
// read and then lost.
constexpr auto metaKeys = std::tuple{
    key<Required>(
        "seq", [](auto& record) -> auto& { return record.meta.seq; }),
    key<WhenNonZero, Lenient<GroupStatus>>(
        "status", [](auto& record) -> auto& { return record.meta.status; }),
    key<WhenNotEmpty>(
        "prevAdmins", [](auto& record) -> auto& { return record.meta.prevAdmins; }),
    key<WhenNotEmpty, ProposalList>(
        "proposals", [](auto& record) -> auto& { return record.group.proposals; }),
    key<WhenNotEmpty, ProposalHistory>(
        "proposalHistory", [](auto& record) -> auto& { return record.group.proposalHistory; }),
    key<Always>(
        "keyUpdatedAt", [](auto& record) -> auto& { return record.group.keyUpdatedAt; }),
    key<Always>(
        "sentSinceUpdate", [](auto& record) -> auto& { return record.group.sentSinceUpdate; }),
    key<WhenNonZero>(
        "leaveSentAt", [](auto& record) -> auto& { return record.group.leaveSentAt; }),
    key<WhenPresent, Lenient<std::optional<GroupDeleteReason>>>(
        "deletePending", [](auto& record) -> auto& { return record.group.deletePending; }),
    key<WhenPresent>(
        "pendingWelcome", [](auto& record) -> auto& { return record.group.pendingWelcome; }),
    key<WhenNotEmpty>(
        "welcomeFwds", [](auto& record) -> auto& { return record.group.welcomeFwds; }),
};

// The flags are written only when true, so a missing flag stands for the false that GroupInvite
// starts with. The same goes for a missing gid and the empty text.
constexpr auto groupInviteKeys = std::tuple{
    key<Required>("id", &GroupInvite::id),
    key<Required>("from", &GroupInvite::from),
    key<Required>("name", &GroupInvite::name),
    key<Required>("at", &GroupInvite::at),
    key<WhenPresent>("kpState", &GroupInvite::kpState),
    key<WhenPresent>("keyPackage", &GroupInvite::keyPackage),
    key<WhenSet, Lenient<bool>>("replied", &GroupInvite::replied),
    key<WhenSet, Lenient<bool>>("rejoin", &GroupInvite::rejoin),
    key<WhenNotEmpty>("gid", &GroupInvite::gid),
    key<WhenSet, Lenient<bool>>("hidden", &GroupInvite::hidden),
    key<WhenSet, Lenient<bool>>("single", &GroupInvite::single),
};

// createError and createdGid have no key, so a draft that is read back has neither. The order of
// accepted is kept, since it is stored as a list of pairs.
constexpr auto groupDraftKeys = std::tuple{
    key<Required>("id", &GroupDraft::id),
    key<Required>("name", &GroupDraft::name),
    key<Required>("sentAt", &GroupDraft::sentAt),
    key<Required>("invitees", &GroupDraft::invitees),
    key<WhenSet, Lenient<bool>>("single", &GroupDraft::single),
    key<Always>("accepted", &GroupDraft::accepted),
    key<Always>("declined", &GroupDraft::declined),
    key<WhenNotEmpty>("outdated", &GroupDraft::outdated),
};

}  // namespace

Json groupToJson(const Group& group) { return writeObject(group, groupKeys); }
// seq and status stay at 0 and active here, whatever the row says, until the caller applies the
// GroupMeta.
Group groupFromJson(const Json& json) { return readObject<Group>(json, groupKeys); }

// seq, status and prevAdmins are taken from meta even where the group's own values differ; the
// other keys come from the group.
Json groupMetaToJson(const Group& group, const GroupMeta& meta) {
  return writeObject(MetaRecord<const Group, const GroupMeta>{group, meta}, metaKeys);
}

Json groupMetaToJson(const Group& group) {
  // The temporary GroupMeta lives until the full expression ends, so the reference that MetaRecord
  // keeps to it stays valid during the write.
  return groupMetaToJson(group, {.seq = group.seq, .status = group.status, .prevAdmins = group.prevAdmins});
}

// The stored seq, status and prevAdmins go only into the returned meta; the group's own are left
// unchanged.
GroupMeta groupMetaFromJson(const Json& json, Group& group, std::int64_t now) {
  // Read into a blank group first, so that a meta that cannot be read leaves
  // the group as it was.
  Group read;
  GroupMeta meta;
  MetaRecord<Group, GroupMeta> record{read, meta};
  readKeys(json, record, metaKeys);
  // Here the age counts from now, unlike in Group::recordProposal: with now at 10,000,000, records
  // that ended before 4,816,000 go and one at exactly 4,816,000 stays.
  read.proposalHistory.removeIf([&](const ProposalRecord& old) { return old.endedAt < now - proposalHistoryKept; });

  // Parsing is over, so the group can be changed. Fields are replaced, not merged: a leaveSentAt
  // missing from the JSON sets the group's to the blank group's 0.
  group.proposals = std::move(read.proposals);
  group.proposalHistory = std::move(read.proposalHistory);
  group.keyUpdatedAt = read.keyUpdatedAt;
  group.sentSinceUpdate = read.sentSinceUpdate;
  group.leaveSentAt = read.leaveSentAt;
  group.deletePending = read.deletePending;
  group.pendingWelcome = std::move(read.pendingWelcome);
  group.welcomeFwds = std::move(read.welcomeFwds);
  return meta;
}

Json groupInviteToJson(const GroupInvite& invite) { return writeObject(invite, groupInviteKeys); }
GroupInvite groupInviteFromJson(const Json& json) { return readObject<GroupInvite>(json, groupInviteKeys); }

Json groupDraftToJson(const GroupDraft& draft) { return writeObject(draft, groupDraftKeys); }
GroupDraft groupDraftFromJson(const Json& json) { return readObject<GroupDraft>(json, groupDraftKeys); }

}  // namespace velaro::app::models
