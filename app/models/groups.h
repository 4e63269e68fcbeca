#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <ranges>
#include <utility>

#include "bindings/group_records.h"
#include "models/enum_texts.h"
#include "models/ordered_map.h"
#include "models/thread.h"

// An MLS group of a sub-account seen as a chat, with its admin proposals, and
// the records of groups being created and of invitations.
namespace velaro::app::models {

enum class GroupStatus { active, left, abnormal, removed, dissolved, expired };

enum class ProposalType { addMember, removeMember, appointAdmin, revokeAdmin, rename, announce, dissolve };
// Every member may propose adding or re-adding a member; the rest is for admins.
bool adminOnly(ProposalType type);
// The type whose wire text (as group payloads carry it) equals the text.
std::optional<ProposalType> proposalTypeOf(const QString& wireText);

enum class ProposalEnd { executed, expired };

// Why the group is still to be deleted on the relay.
enum class GroupDeleteReason { dissolve, underMin };

class Group;

// An open admin proposal with its votes.
struct GroupProposal {
  QByteArray raw;  // the payload as the proposer signed it
  QString id;
  ProposalType type = ProposalType::addMember;
  QString proposer;
  QString sid;   // the member to add, remove, appoint or revoke
  QString text;  // the new name or announcement
  bool rejoin = false;
  std::int64_t expires = 0;                   // end of voting, Unix seconds
  OrderedMap<QString, QByteArray> approvals;  // SID to signature, in the order received
  OrderedMap<QString, QString> rejects;

  // The approving SIDs that are admins of the group now.
  QList<QString> approvers(const Group& group) const;
  // Three admin approvals, or one in a single-admin group.
  bool passed(const Group& group) const;
  bool votedBy(const QString& voter) const { return approvals.contains(voter) || rejects.contains(voter); }
};

// The history entry of an ended proposal.
struct ProposalRecord {
  QString id;
  ProposalType type = ProposalType::addMember;
  QString proposer;
  QString sid;
  QString text;
  bool rejoin = false;
  QList<QString> approvers;  // every approving SID, admin or not
  OrderedMap<QString, QString> rejects;
  ProposalEnd end = ProposalEnd::executed;
  std::int64_t endedAt = 0;

  static ProposalRecord of(const GroupProposal& proposal, ProposalEnd end, std::int64_t endedAt);
};

// A Welcome for a member this sub-account added.
struct AddedWelcome {
  std::int64_t epoch = 0;
  QString proposalId;
  QString proposer;
  QString sid;
  QByteArray welcome;
};

// An invitation of one SID into this existing group.
struct MemberInvite {
  QString id;
  QString sid;
  bool rejoin = false;
  std::int64_t at = 0;  // Unix seconds of the relay clock
  std::optional<QByteArray> keyPackage;
  std::optional<QString> proposalId;
  std::int64_t expires = 0;
  std::optional<QString> committer;
  std::optional<QByteArray> welcome;
  bool outdated = false;  // the invitee's app is too old
};

// A received invitation to a group that someone is creating.
struct GroupInvite {
  QString id;
  bool single = false;
  bool hidden = false;
  QString gid;  // may be empty
  QString from;
  QString name;
  std::int64_t at = 0;
  std::optional<QByteArray> kpState;  // private state of the key package made for the reply
  std::optional<QByteArray> keyPackage;
  bool replied = false;
  bool rejoin = false;
};

struct GroupAccept {
  QString sid;
  QByteArray keyPackage;
};

// A group being created, waiting for the invitees.
struct GroupDraft {
  QString id;
  QString name;
  bool single = false;
  std::int64_t sentAt = 0;
  QList<QString> invitees;
  QList<GroupAccept> accepted;  // in arrival order
  OrderedSet<QString> declined;
  OrderedSet<QString> outdated;        // invitees whose key package cannot be used
  std::optional<QString> createError;  // memory only
  std::optional<QString> createdGid;   // memory only

  // A week after the invitations went out.
  bool failed(std::int64_t now) const;
  // An invitee who has not answered and can still take part.
  bool waitsFor(const QString& sid) const;
};

class Group : public Thread {
 public:
  Group() = default;
  Group(QString groupId, std::int64_t joinedAt, QByteArray mlsState)
      : gid(std::move(groupId)), joinEpoch(joinedAt), mls(std::move(mlsState)) {}

  QString gid;  // base64url of the group id bytes, without padding
  std::int64_t joinEpoch = 0;
  QByteArray mls;  // empty when read without its group row
  std::int64_t seq = 0;
  GroupStatus status = GroupStatus::active;
  bool dropped = false;  // removed from the sub-account: takes no further part
  // From the group engine.
  QString name;
  QString announcement;
  std::int64_t epoch = 0;
  bool single = false;
  QList<GroupMember> members;
  OrderedSet<QString> prevAdmins;  // votes signed in the previous epoch are judged against them
  OrderedSet<QString> doneProposals;
  QByteArray token;
  // The group's own bookkeeping.
  OrderedMap<QString, QString> remarks;
  OrderedMap<QString, QString> names;
  std::optional<QByteArray> welcome;
  OrderedSet<QString> welcomeTo;
  OrderedMap<QString, std::pair<QString, std::int64_t>> recalledEarly;  // message id to (sender, kept until)
  OrderedMap<QString, GroupProposal> proposals;
  QList<ProposalRecord> proposalHistory;  // newest first
  std::int64_t keyUpdatedAt = 0;
  std::int64_t sentSinceUpdate = 0;
  std::int64_t leaveSentAt = 0;
  std::optional<GroupDeleteReason> deletePending;
  std::optional<AddedWelcome> pendingWelcome;
  QList<AddedWelcome> welcomeFwds;
  QList<MemberInvite> invites;
  QString creator;
  QString creationInviteId;
  std::int64_t creationInviteExpires = 0;
  OrderedSet<QString> creationInvitees;

  void applyInfo(const GroupInfo& info);
  // The group id bytes; empty when the gid does not decode.
  QByteArray gidHash() const;
  OrderedSet<QString> admins() const;
  bool isAdmin(const QString& sid) const;
  bool isMember(const QString& sid) const;
  // A creation invitee may still join until the invitation expires.
  bool admitsLate(const QString& sid, std::int64_t now) const;
  // Puts the record first, dropping older records of the same proposal and
  // those that ended 60 days before it.
  void recordProposal(ProposalRecord record);
  auto openProposals(std::int64_t now) const {
    return proposals | std::views::filter([now](const auto& entry) { return entry.second.expires > now; });
  }

  // "g:" and the gid.
  QString storeKey() const override { return QStringLiteral("g:") + gid; }
};

template <>
struct EnumTexts<GroupStatus> {
  static constexpr std::array values{
      std::pair{GroupStatus::active, "active"},       std::pair{GroupStatus::left, "left"},
      std::pair{GroupStatus::abnormal, "abnormal"},   std::pair{GroupStatus::removed, "removed"},
      std::pair{GroupStatus::dissolved, "dissolved"}, std::pair{GroupStatus::expired, "expired"}};
};

template <>
struct EnumTexts<ProposalType> {
  static constexpr std::array values{std::pair{ProposalType::addMember, "add_member"},
                                     std::pair{ProposalType::removeMember, "remove_member"},
                                     std::pair{ProposalType::appointAdmin, "appoint_admin"},
                                     std::pair{ProposalType::revokeAdmin, "revoke_admin"},
                                     std::pair{ProposalType::rename, "rename"},
                                     std::pair{ProposalType::announce, "announce"},
                                     std::pair{ProposalType::dissolve, "dissolve"}};
};

template <>
struct EnumTexts<ProposalEnd> {
  static constexpr std::array values{std::pair{ProposalEnd::executed, "executed"},
                                     std::pair{ProposalEnd::expired, "expired"}};
};

template <>
struct EnumTexts<GroupDeleteReason> {
  static constexpr std::array values{std::pair{GroupDeleteReason::dissolve, "dissolve"},
                                     std::pair{GroupDeleteReason::underMin, "under_min"}};
};

}  // namespace velaro::app::models
