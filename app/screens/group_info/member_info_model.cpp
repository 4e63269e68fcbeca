/*
 * Backs the page of one group member and asks the group's actions again at each read, so nothing
 * about the add-friend row is cached. A state change re-emits changed(), the page reads its
 * properties again, and a chosen row goes through run() as a detached task.
 */
#include "screens/group_info/member_info_model.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {

MemberInfoModel::MemberInfoModel(GroupInfoServices services, AccountPtr account, GroupPtr group,
                                               QString sid, std::function<void()> onClose, QObject* parent)
    : QObject(parent),
      state_(services.state),
      sid_(std::move(sid)),
      actions_(services, std::move(account), std::move(group), std::move(onClose)),
      subscription_(services.state, [this] { emit changed(); }) {}

QString MemberInfoModel::title() { return t(QStringLiteral("联系人信息")); }

QString MemberInfoModel::name() const { return state_.groupState().memberName(actions_.account(), actions_.group(), sid_); }

QVariantMap MemberInfoModel::avatar() const { return avatarMap({.seed = sid_, .label = name()}); }

// An empty result means the row is not offered at all; friendOffered(), friendTitle() and
// friendEnabled() all rest on that.
std::optional<MemberActionEntry> MemberInfoModel::friendEntry() const {
  for (MemberActionEntry& entry : actions_.memberActions(sid_)) {
    if (entry.key == u"friend") return std::move(entry);
  }
  return std::nullopt;
}

QString MemberInfoModel::friendTitle() const {
  const std::optional<MemberActionEntry> entry = friendEntry();
  if (!entry) return {};
  // A set disabled holds the reason as text, so it replaces the title and also makes
  // friendEnabled() false.
  return entry->disabled.value_or(entry->title);
}

bool MemberInfoModel::friendEnabled() const {
  const std::optional<MemberActionEntry> entry = friendEntry();
  return entry && !entry->disabled;
}

void MemberInfoModel::run(const QString& key) {
  // Checked again at the click, since the state may have changed after the row was drawn.
  if (key == u"friend" && !friendEnabled()) return;
  if (key != u"friend" && key != u"report") return;
  startDetached(actions_.runMemberAction(sid_, key), QStringLiteral("group member action"));
}

}  // namespace velaro::app

#include "moc_member_info_model.cpp"
