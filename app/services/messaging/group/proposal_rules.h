#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "models/groups.h"

// Who may propose what in a group, and the limits an admin proposal must
// keep. The proposer checks them before anything is sent, and every receiver
// checks them again against the admins of the message's epoch, so all
// devices must decide alike.
namespace velaro::app::messaging {

inline constexpr qsizetype maxGroupMembers = 1000;
inline constexpr qsizetype minGroupMembers = 3;
inline constexpr qsizetype maxGroupAdmins = 5;
inline constexpr qsizetype maxGroupNameLength = 64;  // code points
inline constexpr qsizetype maxAnnouncementLength = 1000;
inline constexpr std::int64_t proposalLifetime = 604'800;        // a week to vote
inline constexpr std::int64_t proposalFurthestExpiry = 691'200;  // receivers accept a day of clock skew

// Refusal texts the screens show as they are.
QString nameTooLong();
QString noTopUp();
QString outdatedClient();
QString groupClosedText();

// What an addition's key package says about itself, read by the core.
struct KeyPackageFacts {
  std::optional<QString> sid;  // none when the key package cannot be read
  bool supportsSingle = false;
};
KeyPackageFacts keyPackageFacts(const QByteArray& keyPackage);

// The target and text of a proposal, as its payload carries them.
struct ProposalTarget {
  QString sid;
  QString text;
  bool rejoin = false;
  KeyPackageFacts keyPackage;  // read for additions only
};

// Why the SID cannot raise a proposal of this type now; none when it can.
// The screens use it to disable actions before anything is built.
std::optional<QString> cannotPropose(const models::Group& group, const QString& sid,
                                     models::ProposalType type, bool rejoin = false);

// Why the proposal cannot apply to the group's present members and admins.
std::optional<QString> targetError(const models::Group& group, models::ProposalType type,
                                   const ProposalTarget& target);

// The proposer's right and the target, with the admins in force when the
// proposal was made.
std::optional<QString> proposalError(const models::Group& group, const QString& proposer,
                                     const models::OrderedSet<QString>& admins, models::ProposalType type,
                                     const ProposalTarget& target);

// The admins in force at a message's epoch: the current ones, the previous
// ones for the epoch before, nobody for anything older or newer.
models::OrderedSet<QString> adminsAt(const models::Group& group, std::int64_t epoch);

// The creator's addition of a creation invitee who accepted after the group
// was made; admins approve these without asking.
bool isLateJoin(const models::Group& group, const models::GroupProposal& proposal, std::int64_t now);

// Code points, as the limits count them.
qsizetype codePointCount(const QString& text);

}  // namespace velaro::app::messaging
