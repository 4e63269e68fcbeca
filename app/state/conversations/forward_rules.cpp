/*
 * Works out who a forward goes to and which link authorisation each recipient gets, from the
 * arguments alone.
 */
#include "state/conversations/forward_rules.h"

namespace velaro::app {

bool isReceivedAuthorisedLink(const models::Message& message) {
  return message.link() && !message.out() && message.linkAuth().has_value();
}

bool attachmentExpired(const std::optional<MediaInfo>& media, std::int64_t nowSeconds) {
  // An expiry of 0 or less counts as none set. The expiry second itself is already too late: with
  // 100, 99 still passes and 100 does not.
  return media && media->expires >= 1 && nowSeconds >= media->expires;
}

QStringList forwardRecipients(const QString& ownSid, const QList<std::shared_ptr<models::Friend>>& friends,
                              const QList<std::shared_ptr<models::Group>>& groups) {
  QStringList sids;
  const auto add = [&](const QString& sid) {
    // Keeps the first place a SID is seen, so a friend who is also a group member stays among the
    // friends.
    if (sid != ownSid && !sids.contains(sid)) sids.append(sid);
  };
  for (const auto& contact : friends) add(contact->sid);
  for (const auto& group : groups) {
    for (const GroupMember& member : group->members) add(member.sid);
  }
  return sids;
}

std::optional<LinkAuthInfo> grantedTo(const QString& sid, const std::optional<ReshareGrant>& grant,
                                      const models::Message& message) {
  // Token and expiry come from the grant, callback and ext from the message's own authorisation,
  // so both must be there.
  if (!grant || !message.linkAuth() || !grant->tokens.contains(sid)) return std::nullopt;
  return LinkAuthInfo{.token = grant->tokens.value(sid),
                      .exp = grant->exp,
                      .callback = message.linkAuth()->callback,
                      .ext = message.linkAuth()->ext};
}

}  // namespace velaro::app
