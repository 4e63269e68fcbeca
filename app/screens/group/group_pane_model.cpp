/*
 * Runs one group's chat pane: it builds the actions, composer, message list, openers and link list
 * around one account and one group, and connects them. A state change comes in through the
 * subscription, which updates the pins, schedules the read mark, refreshes the composer and then
 * emits `changed`. Taps on bubbles pass through `listenTo` to the actions or to the side page,
 * which holds one page name and one person at a time. The call, proposal and closed-group texts
 * are worked out when read and are empty when there is nothing to say.
 */
#include "screens/group/group_pane_model.h"

#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/message_tests.h"
#include "chat/unread_divider.h"
#include "forwarding/forward_hooks.h"
#include "group_actions/group_helpers.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "media/outbox_target.h"
#include "runtime/detached.h"
#include "screens/chat/pane_parts.h"
#include "screens/chat/store_banner.h"
#include "screens/drafts/draft_rules.h"
#include "screens/group/group_bubbles.h"
#include "screens/group/group_composer.h"

namespace velaro::app {
namespace {

// Drops the result of the report, so that it can run as a detached task. The texts and the account
// are taken by value because they must last through the wait; `reports` is only referred to and
// must outlive it.
QCoro::Task<void> reportGroupMember(UserReporter& reports, QPointer<const QObject> page, AccountPtr account,
                                    QString name, QString sid, QString reported) {
  QCoro::Task<bool> reporting = reports.reportUser(std::move(page), std::move(account), std::move(name),
                                                   std::move(sid), std::move(reported));
  co_await std::move(reporting);
}

}  // namespace

QList<PickItem> mentionPickItems(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                                 const QList<QString>& sids) {
  // Each item's id is the sid, so a choice leads back to the member even when two members show the
  // same name.
  QList<PickItem> items;
  for (const QString& sid : sids) {
    const QString name = state.groupState().memberName(account, group, sid);
    items.append({.id = sid, .label = name, .avatar = personAvatar(*account, sid, name)});
  }
  return items;
}

// Members are initialised in the order the class declares them, not in the order written here. The
// state, clock, account and group must be declared before `actions_`, and `actions_` before
// `composer_` and `messages_`, because building those reads them.
GroupPaneModel::GroupPaneModel(GroupPaneServices services, AccountPtr account, GroupPtr group, QObject* parent)
    : QObject(parent),
      state_(services.pane.state),
      clock_(services.pane.clock),
      chooseOne_(std::move(services.chooseOne)),
      ongoing_(services.ongoing),
      account_(std::move(account)),
      group_(std::move(group)),
      voice_(clock_, services.pane.channels),
      actions_({.state = state_,
                .ui = services.pane.ui,
                .sheets = services.pane.sheets,
                .calls = services.calls,
                .clock = clock_,
                .phone = services.phone},
               account_, group_),
      composer_(groupComposer(actions_, state_, services.pane.sheets, services.pane.ui)),
      messages_(state_, clock_, services.pane.outbox, services.pane.menus, account_, group_,
                media::convKey(media::GroupTarget{.group = group_}, *account_), groupBubbleLook(actions_)),
      openers_(paneOpeners(services.pane, account_,
                           [this](const models::Message& message) { return resolverFor(message); })),
      links_(services.pane.linkMeta, state_, services.pane.ui, services.pane.browser, clock_,
             {.messages = [this] { return linkMessages(); },
              .resolverFor = [this](const models::Message& message) { return resolverFor(message); },
              .forward = [this](const models::Message& message) { actions_.forward(message); },
              .account = account_,
              .thread = group_}),
      liveState_(&state_),
      subscription_(state_, [this] { onStateChanged(); }) {
  followLanguage(this, &GroupPaneModel::textsChanged);
  actions_.chooseMember = [this](QList<QString> sids) { return chooseMember(std::move(sids)); };
  // Without a reporter the hook is left as it was, and nothing here offers reporting.
  if (UserReporter* reports = services.reports) {
    actions_.reportUser = [this, reports](const QString& name, const QString& sid, const QString& reported) {
      startDetached(reportGroupMember(*reports, this, account_, name, sid, reported),
                    QStringLiteral("report a member"));
    };
  }
  // One picker serves both the actions' hooks and the message list, so saving from either asks in
  // the same way.
  const media::SaveTargetPicker pickSaveTarget = services.pane.saveTargetPicker();
  givePaneHooks(actions_, services.pane, this, account_, pickSaveTarget);
  actions_.menus = services.pane.menus;
  setUpPaneList(messages_, services.pane, voice_, account_, pickSaveTarget);
  messages_.setBubbleSetUp([this](MessageBubbleModel& bubble) { listenTo(bubble); });
  voice_.setUpComposer(*composer_, services.pane, account_, groupDraftKey(group_->gid), dropArea_);
  if (!services.phone) offerPlaces(*composer_, services.pane, actions_);
  connect(&actions_, &GroupChatActions::replyingChanged, this, &GroupPaneModel::changed);
  connectPins(this, pinned_, messages_, actions_, *group_);
  // Decided once: the divider stays while the pane lives, though more
  // messages are read and arrive.
  const AccountPtr& me = account_;
  // Takes the unread count before the read mark is scheduled below. The test turns down own
  // messages, system lines and messages of blocked senders, so none of these counts as the first
  // unread one.
  firstUnread_ = chat::firstUnreadIn(*group_, group_->unread, [me](const models::Message& message) {
    return !message.out() && !message.system() && !me->isBlocked(message.from());
  });
  messages_.setDividerAnchor(firstUnread_);
  ongoing_.checkOngoing(account_, group_);
  updatePins();
  markReadLater();
  if (firstUnread_) messages_.revealLater(*firstUnread_);
}

// The group is relocked through `liveState_`, which can be tested first; the plain reference
// `state_` can't tell whether its object still exists.
GroupPaneModel::~GroupPaneModel() {
  voice_.dispose();
  if (liveState_) liveState_->relock(*group_);
}

// Gives no choice when the pane was made without a chooser. The sids are taken by value because
// the coroutine may outlast the caller's list.
QCoro::Task<std::optional<QString>> GroupPaneModel::chooseMember(QList<QString> sids) {
  if (!chooseOne_) co_return std::nullopt;
  QList<PickItem> items = mentionPickItems(state_, account_, group_, sids);
  QString title = t(QStringLiteral("选择提醒的人"));
  co_return co_await chooseOne_(std::move(items), std::move(title));
}

// Called for a bubble as the list sets it up. The slots read `source->input()` when the signal
// fires, not when they are connected, so a bubble whose input has changed acts on its present
// message. Capturing the bare pointer works because Qt drops the connections when the bubble is
// destroyed.
void GroupPaneModel::listenTo(MessageBubbleModel& bubble) {
  sendPaneTaps(bubble, actions_, messages_, state_, openers_, this);
  MessageBubbleModel* source = &bubble;
  connect(source, &MessageBubbleModel::personOpened, this, &GroupPaneModel::openPerson);
  connect(source, &MessageBubbleModel::avatarTapped, this,
          [this, source] { openPerson(source->input().message.from()); });
  connect(source, &MessageBubbleModel::nudged, this, [this, source] {
    const QString from = source->input().message.from();
    // Asked again at the tap, as the group may have stopped being usable since the bubble was
    // drawn.
    if (actions_.usable() && !from.isEmpty())
      startDetached(state_.groupState().nudgeGroupMember(account_, group_, from), QStringLiteral("nudge member"));
  });
  connect(source, &MessageBubbleModel::actionChosen, this, [this, source](const QString& key) {
    const BubbleInput& input = source->input();
    // `groupBubbleLook` picks the menu by the same test, so a key chosen from an album's menu
    // reaches the album's action and not the single message's. Change both together.
    if (input.album.isEmpty()) {
      startDetached(actions_.runMessageAction(input.message, key), QStringLiteral("message action"));
    } else {
      startDetached(actions_.runAlbumAction(input.album, key), QStringLiteral("album action"));
    }
  });
}

// `changed` comes last, so whoever reads the pane in answer to it finds the pins and the composer
// already up to date.
void GroupPaneModel::onStateChanged() {
  updatePins();
  markReadLater();
  composer_->refresh();
  emit changed();
}

void GroupPaneModel::markReadLater() {
  // A zero delay moves the marking out of the current call, which may itself be a state
  // notification, and into a later turn of the event loop.
  markRead_ = clock_.startTimer(0, [this] { state_.markRead(*group_); });
}

void GroupPaneModel::updatePins() {
  // One answer serves all entries: unpinning takes a usable group and an admin.
  const bool canUnpin = actions_.usable() && group_->isAdmin(account_->sid());
  QList<PinnedEntry> entries;
  for (const models::Message& message : group_->pinned()) {
    // A pinned message may have no mark; `pinnedBy` then stays empty, and no member name is looked
    // up for an empty sid.
    const models::PinMark* mark = group_->pins.find(message.id());
    const QString by = mark ? mark->by : QString();
    entries.append({.id = message.id(),
                    .text = actions_.summary(state_.revealed(message)),
                    .pinnedBy = by.isEmpty() ? QString() : actions_.memberName(by),
                    .canUnpin = canUnpin});
  }
  pinned_.setEntries(std::move(entries));
}

// Leaves out messages blocked in this group by the same test as `hasLinks`, so the two agree on
// whose links count.
QList<models::Message> GroupPaneModel::linkMessages() const {
  QList<models::Message> shown;
  for (const models::Message& message : group_->messages()) {
    if (!blockedInGroup(*account_, message)) shown.append(message);
  }
  return shown;
}

// True can mean only "perhaps": with 30 loaded messages, none with a link, it is true while older
// history remains and false once there is none.
bool GroupPaneModel::hasLinks() const {
  // Read at every change: the group is looked at in place, not copied.
  // Older history still unread may hold links; the list reads it all.
  return links_.available() && (group_->hasOlder() || std::ranges::any_of(group_->loaded(), [this](const models::Message& message) {
                                  return !blockedInGroup(*account_, message) && listsLink(message);
                                }));
}

// The resolver ignores the text it is given and works from its own copy of the message, so the
// caller's reference may go. It also captures the pane, which must still be alive when it runs.
chat::LinkResolver GroupPaneModel::resolverFor(const models::Message& message) const {
  return [this, message](QString) { return state_.groupLinkToOpen(account_, group_, message); };
}

QVariantMap GroupPaneModel::avatar() const { return avatarMap(groupAvatar(*group_)); }

QString GroupPaneModel::tag() { return groupTagText(); }

QString GroupPaneModel::subtitle() const {
  return t(QStringLiteral("成员（{p0}）"), {{QStringLiteral("p0"), QString::number(group_->members.size())}});
}

QString GroupPaneModel::callBanner() const {
  if (!state_.groupCalls()) return {};
  const std::optional<OngoingGroupCall> notice = ongoing_.ongoing(group_->gid);
  if (!notice) return {};
  // This device is in that very call already.
  const std::optional<calls::GroupCallInfo> current = state_.groupCalls()->call();
  // Comparing the ids keeps the banner for someone busy in a different call. A call with the same
  // id that has ended here doesn't count either, so after leaving, the banner invites them back
  // while the notice lasts.
  if (current && current->callId == notice->callId && current->phase != calls::GroupCallPhase::ended)
    return {};
  return t(QStringLiteral("群通话进行中，点击加入"));
}

// Looks at the notice alone, so it can be true while `callBanner` is empty because this device is
// already in the call.
bool GroupPaneModel::callVideo() const {
  const std::optional<OngoingGroupCall> notice = ongoing_.ongoing(group_->gid);
  return notice && notice->video;
}

// Counts open proposals this account hasn't voted on, and is 0 for anyone but an admin of a usable
// group. With five open and two already voted on, it gives 3.
int GroupPaneModel::proposalsWaiting() const {
  if (!actions_.usable() || !actions_.isAdmin()) return 0;
  const QList<models::GroupProposal> open = state_.groupState().openProposals(*group_);
  return static_cast<int>(std::ranges::count_if(
      open, [this](const models::GroupProposal& proposal) { return !proposal.votedBy(account_->sid()); }));
}

QString GroupPaneModel::proposalsBanner() const {
  const int waiting = proposalsWaiting();
  if (waiting < 1) return {};
  return t(QStringLiteral("{p0} 个提案等你投票"), {{QStringLiteral("p0"), QString::number(waiting)}});
}

QString GroupPaneModel::storeBanner() const { return velaro::app::storeBanner(state_); }

QString GroupPaneModel::closedNote() const {
  const std::optional<QString> note = groupStatusNote(*group_);
  if (!note) return {};
  return t(QStringLiteral("{p0}，不能再发消息"), {{QStringLiteral("p0"), *note}});
}

QString GroupPaneModel::replyTitle() const { return replyTitleOf(actions_); }

QString GroupPaneModel::replySummary() const { return replySummaryOf(actions_); }

QVariantMap GroupPaneModel::replyMedia() const { return replyMediaOf(actions_); }

void GroupPaneModel::setSidePage(QString page, QString sid) {
  // Page and person are compared together: moving from one member to another keeps the page name
  // but still emits, while asking for what is already shown does nothing.
  if (page == sidePage_ && sid == sideSid_) return;
  sidePage_ = std::move(page);
  sideSid_ = std::move(sid);
  emit changed();
}

// Closes whatever side page is open, not only the info page. From the proposals it takes two calls
// to reach the info: the first closes, the second opens.
void GroupPaneModel::toggleInfo() {
  if (sidePage_.isEmpty()) {
    setSidePage(QStringLiteral("info"));
  } else {
    closeSidePage();
  }
}

void GroupPaneModel::closeSidePage() { setSidePage({}); }

void GroupPaneModel::openProposals() { setSidePage(QStringLiteral("proposals")); }

// The friend page wins for someone who is both a friend and a member. Someone who is neither, such
// as the sender of an old message who has since left, opens nothing, and neither does the
// account's own sid.
void GroupPaneModel::openPerson(const QString& sid) {
  if (sid.isEmpty() || sid == account_->sid()) return;
  if (std::ranges::any_of(account_->friends, [&](const FriendPtr& contact) { return contact->sid == sid; })) {
    setSidePage(QStringLiteral("friend"), sid);
  } else if (group_->isMember(sid)) {
    setSidePage(QStringLiteral("member"), sid);
  }
}

void GroupPaneModel::startCall(bool video) {
  // Checked here as well as by whoever shows the button, so a late click starts no call.
  if (canCall()) startDetached(actions_.pickAndCall(video), QStringLiteral("group call"));
}

void GroupPaneModel::jumpTo(const QString& id) { messages_.jumpTo(id); }

}  // namespace velaro::app

#include "moc_group_pane_model.cpp"
