#pragma once

#include <QString>

#include "chat/avatars.h"
#include "state/app_state.h"

// What a group draft's page says of the draft: the hint, the creation
// error, each invitee's answer, and the group the draft became.
namespace velaro::app {

// Accepts needed before the group can be created.
inline constexpr int kDraftMinAccepts = 2;

// Until when the invitations are valid, and when the group is made.
QString draftHint(const models::GroupDraft& draft);
// The hint once the invitations have run out.
QString draftFailedHint();
// Why the group is not there yet although enough friends agreed.
QString draftCreateError(const models::GroupDraft& draft);

enum class DraftAnswer { agreed, declined, outdated, waiting };
// The first that holds, in this order.
DraftAnswer draftAnswer(const models::GroupDraft& draft, const QString& sid);
QString draftAnswerText(DraftAnswer answer);

// The group the draft became, once it is no longer among the account's
// drafts. The engine sets the gid and drops the draft in one step, so a
// copy taken earlier knows the group by the draft id it was made from.
GroupPtr createdGroup(const models::SubAccount& account, const models::GroupDraft& draft);

// Whoever the SID is for the account: itself, a friend, else a letter
// generated from the SID and the label.
chat::AvatarFace personAvatar(const models::SubAccount& account, const QString& sid, const QString& label);

}  // namespace velaro::app
