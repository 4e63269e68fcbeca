/*
 * Compares the member list before and after a change and writes one thread note for each other
 * member who joined or departed. _memberNames has to run before the group changes, and
 * _noteMembers after it, because the latter reads the new members and the new epoch from the
 * group. memberNotes does the comparison without touching any state.
 */
#include "l10n/localisation.h"
#include "services/messaging/group/group_messenger.h"

// The notes that a change of the member list leaves in the group thread.
namespace velaro::app::messaging {

namespace {

// One note per member and change of epoch, however often the commit is read.
QString noteId(const QString& what, std::int64_t epoch, const QString& sid) {
  return QStringLiteral("%1-%2-%3").arg(what).arg(epoch).arg(sid);
}

// A name equal to the placeholder for unknown users counts as no name, and the text without a name
// is used.
QString named(const char* withName, const char* withoutName, const QString& name, const QString& unknown) {
  if (name == unknown) return t(QString::fromUtf8(withoutName));
  return t(QString::fromUtf8(withName), {{"p0", name}});
}

}  // namespace

// With A and B before, A and C after, and epoch 7, the result is "join-7-C" followed by
// "part-7-B". The own SID gets no note in either direction.
QList<MemberNote> memberNotes(const models::OrderedMap<QString, QString>& before, const QList<GroupMember>& after,
                              const std::function<QString(const QString&)>& nameNow, const MemberNoteContext& context) {
  const QString unknown = t(QStringLiteral("未知用户"));
  QList<MemberNote> notes;
  const auto isAfter = [&](const QString& sid) {
    return std::ranges::any_of(after, [&](const GroupMember& member) { return member.sid == sid; });
  };
  for (const GroupMember& member : after) {
    if (member.sid == context.ownSid || before.contains(member.sid)) continue;
    notes.append({named("{p0} 加入了群", "一位新成员加入了群", nameNow(member.sid), unknown),
                  noteId(QStringLiteral("join"), context.epoch, member.sid), member.sid});
  }
  for (const auto& [sid, name] : before) {
    if (sid == context.ownSid || isAfter(sid)) continue;
    // With the commit kind "leave" every departure reads as leaving; with another kind only the
    // pending leaver does, and the rest read as removed.
    const bool left = context.commitKind == QStringLiteral("leave") || sid == context.leaver;
    // Both wordings share the "part" id, so the id does not depend on how the departure was
    // judged.
    notes.append({left ? named("{p0} 退出了群", "一位成员退出了群", name, unknown)
                       : named("{p0} 被移出了群", "一位成员被移出了群", name, unknown),
                  noteId(QStringLiteral("part"), context.epoch, sid), sid});
  }
  return notes;
}

models::OrderedMap<QString, QString> GroupMessenger::_memberNames(const AccountPtr& account,
                                                                  const GroupPtr& group) const {
  models::OrderedMap<QString, QString> names;
  for (const GroupMember& member : group->members) {
    names.insertOrAssign(member.sid, state_.memberName(account, group, member.sid));
  }
  return names;
}

QCoro::Task<void> GroupMessenger::_noteMembers(AccountPtr account, GroupPtr group,
                                               models::OrderedMap<QString, QString> before, QString commitKind) {
  const auto pending = pendingLeaves_.find(group->gid);
  const MemberNoteContext context{.ownSid = account->sid(),
                                  .commitKind = commitKind,
                                  .leaver = pending != pendingLeaves_.end() ? pending->first : QString(),
                                  .epoch = group->epoch};
  const std::function<QString(const QString&)> nameNow = [&](const QString& sid) {
    return state_.memberName(account, group, sid);
  };
  // The full list is built before the first await, so later changes of the group do not affect it.
  // This also keeps the references captured by nameNow within one synchronous call.
  const QList<MemberNote> notes = memberNotes(before, group->members, nameNow, context);
  for (const MemberNote& note : notes) {
    QList<QString> mentions{note.sid};
    co_await state_.addGroupNote(account, group, note.text, note.id, std::move(mentions));
  }
}

}  // namespace velaro::app::messaging
