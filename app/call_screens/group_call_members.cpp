/*
 * Holds the latest roster of a call and works out the sheet's rows from it on each read. A row's
 * ringing state depends on the clock as well as on the roster, so update starts a repeating timer
 * that announces a change while somebody still rings. The rows themselves are not stored.
 */
#include "call_screens/group_call_members.h"

#include <QVariantMap>
#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app::calls {

GroupCallMembers::GroupCallMembers(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void GroupCallMembers::update(const GroupCallInfo& call, GroupCallRoster roster, NameOf nameOf) {
  roster_ = std::move(roster);
  declined_ = call.declined;
  nameOf_ = std::move(nameOf);
  canAdd_ = call.phase == GroupCallPhase::active;
  // Runs after the fields are set, since anyRinging reads the new roster and declines.
  schedule();
  emit changed();
}

QString GroupCallMembers::header() const {
  return t(QStringLiteral("{p0} 位成员已加入"), {{QStringLiteral("p0"), QString::number(roster_.joined.size())}});
}

QVariantList GroupCallMembers::joined() const {
  QVariantList rows;
  for (const QString& sid : roster_.joined) rows.append(QVariantMap{{"sid", sid}, {"name", nameOf_(sid)}});
  return rows;
}

QVariantList GroupCallMembers::invited() const {
  QVariantList rows;
  const qint64 now = clock_.nowMs();
  for (const GroupCallInvited& invite : roster_.invited) {
    const bool ringing = inviteState(roster_, invite, declined_, now) == InviteState::ringing;
    // Ring-again is offered only in an active call; otherwise a row that no longer rings shows
    // nothing.
    const QString state = ringing ? QStringLiteral("ringing") : canAdd_ ? QStringLiteral("ring") : QString();
    rows.append(QVariantMap{{"sid", invite.sid}, {"name", nameOf_(invite.sid)}, {"state", state}});
  }
  return rows;
}

bool GroupCallMembers::anyRinging() const {
  const qint64 now = clock_.nowMs();
  return std::ranges::any_of(roster_.invited, [&](const GroupCallInvited& invite) {
    return inviteState(roster_, invite, declined_, now) == InviteState::ringing;
  });
}

void GroupCallMembers::schedule() {
  if (!anyRinging()) {
    refresh_.cancel();
    return;
  }
  // A running timer is kept, so frequent updates do not keep putting off its next tick.
  if (refresh_.isActive()) return;
  refresh_ = clock_.startRepeating(1000, [this] {
    // Announced before the check, so that the tick on which the last ringing ends still reaches
    // the sheet.
    emit changed();
    if (!anyRinging()) refresh_.cancel();
  });
}

}  // namespace velaro::app::calls

#include "moc_group_call_members.cpp"
