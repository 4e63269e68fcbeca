/*
 * Checks proposals against membership, admin rights and size limits, returning a refusal text or
 * none. cannotPropose asks whether a member could raise a type at all, before a target is known,
 * while targetError judges the concrete target. proposalError adds the proposer's right, taken
 * from an admin set the caller supplies, and then relies on targetError. The size limits appear in
 * both paths, so a change to one belongs in the other too, or a screen could offer what the later
 * check refuses.
 */
#include "services/messaging/group/proposal_rules.h"

#include "bindings/group.h"
#include "l10n/localisation.h"

namespace velaro::app::messaging {

namespace {

using models::Group;
using models::ProposalType;

// Fills {p0} with the limit, so counted(key, 1000) puts 1000 into the translated text and the
// wording follows the constant.
QString counted(const char* key, qsizetype limit) {
  return t(QString::fromUtf8(key), {{QStringLiteral("p0"), QString::number(limit)}});
}

QString groupFull() { return counted("群已满 {p0} 人", maxGroupMembers); }
QString tooFewAfterRemoval() { return counted("移除后成员不足 {p0} 人", minGroupMembers); }
QString adminsFull() { return counted("管理员已满 {p0} 人", maxGroupAdmins); }
QString notInGroup() { return t(QStringLiteral("对方不在群里")); }

}  // namespace

QString nameTooLong() { return counted("群名最多 {p0} 个字", maxGroupNameLength); }
QString noTopUp() { return counted("只剩 {p0} 人，撤销后没人能补上管理员", minGroupMembers); }
QString outdatedClient() { return t(QStringLiteral("对方版本过旧，需升级到新版")); }
QString groupClosedText() { return t(QStringLiteral("这个群已不能发消息")); }

qsizetype codePointCount(const QString& text) {
  qsizetype points = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++points) {
    // A surrogate pair takes two QChars but counts once: a letter followed by an emoji outside the
    // BMP has size 3 and gives 2. A lone surrogate counts as one.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return points;
}

KeyPackageFacts keyPackageFacts(const QByteArray& keyPackage) {
  try {
    KeyPackageFacts facts{.sid = groupKeyPackageSid({.key_package = keyPackage})};
    facts.supportsSingle = groupKeyPackageSupportsSingle({.key_package = keyPackage});
    return facts;
  } catch (const CoreException&) {
    // A failure in either read gives empty facts, even if the SID was already read; targetError
    // then refuses the addition, since an absent SID never equals target.sid.
    return {};
  }
}

std::optional<QString> cannotPropose(const Group& group, const QString& sid, ProposalType type, bool rejoin) {
  if (group.dropped || group.status != models::GroupStatus::active || !group.isMember(sid)) {
    return groupClosedText();
  }
  if (models::adminOnly(type) && !group.isAdmin(sid)) return t(QStringLiteral("只有管理员能发起"));
  const qsizetype members = group.members.size();
  switch (type) {
    case ProposalType::addMember:
      // A rejoin concerns someone already counted as a member, so a group of 1000 still allows it.
      if (!rejoin && members >= maxGroupMembers) return groupFull();
      break;
    case ProposalType::removeMember:
      // With 3 members a removal would leave 2 and is refused; with 4 it is allowed.
      if (members <= minGroupMembers) return tooFewAfterRemoval();
      break;
    case ProposalType::appointAdmin:
      if (group.admins().size() >= maxGroupAdmins) return adminsFull();
      break;
    case ProposalType::revokeAdmin:
      if (members <= minGroupMembers) return noTopUp();
      break;
    case ProposalType::rename:
    case ProposalType::announce:
    case ProposalType::dissolve:
      break;
  }
  return std::nullopt;
}

std::optional<QString> targetError(const Group& group, ProposalType type, const ProposalTarget& target) {
  const qsizetype members = group.members.size();
  switch (type) {
    case ProposalType::addMember:
      // rejoin flips the membership rule: a new addition needs a non-member, a rejoin needs a
      // present member.
      if (!target.rejoin && group.isMember(target.sid)) return t(QStringLiteral("对方已经在群里"));
      if (target.rejoin && !group.isMember(target.sid)) return notInGroup();
      if (!target.rejoin && members >= maxGroupMembers) return groupFull();
      if (target.keyPackage.sid != target.sid) return t(QStringLiteral("对方的入群密钥不对"));
      if (group.single && !target.keyPackage.supportsSingle) return outdatedClient();
      return std::nullopt;
    case ProposalType::removeMember:
      if (!group.isMember(target.sid)) return notInGroup();
      if (members <= minGroupMembers) return tooFewAfterRemoval();
      return std::nullopt;
    case ProposalType::appointAdmin:
      if (!group.isMember(target.sid) || group.isAdmin(target.sid))
        return t(QStringLiteral("只能任命普通成员"));
      if (group.admins().size() >= maxGroupAdmins) return adminsFull();
      return std::nullopt;
    case ProposalType::revokeAdmin:
      if (!group.isAdmin(target.sid)) return t(QStringLiteral("只能撤销管理员"));
      if (members <= minGroupMembers) return noTopUp();
      return std::nullopt;
    case ProposalType::rename:
      if (target.text.trimmed().isEmpty()) return t(QStringLiteral("群名不能为空"));
      if (codePointCount(target.text) > maxGroupNameLength) return nameTooLong();
      return std::nullopt;
    case ProposalType::announce:
      // Unlike a group name, an announcement may be empty.
      if (codePointCount(target.text) > maxAnnouncementLength)
        return counted("群公告最多 {p0} 个字", maxAnnouncementLength);
      return std::nullopt;
    case ProposalType::dissolve:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<QString> proposalError(const Group& group, const QString& proposer,
                                     const models::OrderedSet<QString>& admins, ProposalType type,
                                     const ProposalTarget& target) {
  if (!group.isMember(proposer)) return groupClosedText();
  // The right comes from the admins passed in, while targetError uses the present group, so a
  // proposer who was an admin in the message's epoch passes here even if demoted since.
  if (models::adminOnly(type) && !admins.contains(proposer)) return t(QStringLiteral("只有管理员能发起"));
  return targetError(group, type, target);
}

// With group.epoch 7, epoch 7 gives the current admins and 6 the previous ones; 5 or 8 gives an
// empty set, so proposalError refuses admin-only types.
models::OrderedSet<QString> adminsAt(const Group& group, std::int64_t epoch) {
  if (epoch == group.epoch) return group.admins();
  if (epoch + 1 == group.epoch) return group.prevAdmins;
  return {};
}

bool isLateJoin(const Group& group, const models::GroupProposal& proposal, std::int64_t now) {
  return proposal.type == ProposalType::addMember && proposal.proposer == group.creator && !proposal.rejoin &&
         group.admitsLate(proposal.sid, now);
}

}  // namespace velaro::app::messaging
