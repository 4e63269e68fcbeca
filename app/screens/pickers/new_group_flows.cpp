/*
 * Starts a new notice or a new group and opens a page on the result. Both flows build a candidate
 * list, then use the supplied contact page if services.pickContacts is set and the desktop picker
 * dialog otherwise. The dialog returns ids, which pickedFriends maps back to friends; the page
 * deals in friends directly. Both group routes meet in startDraft, which gets a name and a draft
 * from createGroupDraft.
 */
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/window_pickers.h"
#include "state/conversations/failure_scopes.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

constexpr int kNoticeRecipients = 50;
// The two group bounds feed the page, the dialog and the dialog's "要邀请" text, so a change here
// keeps limits and wording together.
constexpr int kGroupLeastInvitees = 2;
constexpr int kGroupInvitees = 999;

QString noContactsText() { return t(QStringLiteral("还没有联系人，点右上角加好友")); }

// Notices pass true and can include demo contacts; groups pass false and leave them out.
QList<FriendPtr> connectedFriends(const models::SubAccount& account, bool withDemo) {
  QList<FriendPtr> friends;
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (withDemo || !contact->demo) friends.append(contact);
  }
  return friends;
}

}  // namespace

QCoro::Task<void> desktopNewBroadcast(PickerFlowServices services, QPointer<QObject> context, AccountPtr account) {
  const QList<FriendPtr> candidates = friendsByName(connectedFriends(*account, true));
  if (services.pickContacts) {
    // The phone's picker page; the broadcast page takes its place.
    QCoro::Task<std::optional<QList<FriendPtr>>> picking = services.pickContacts(
        {.candidates = candidates, .blocker = &AppState::multiSendBlocker, .limit = kNoticeRecipients, .minimum = 1});
    const std::optional<QList<FriendPtr>> chosen = co_await std::move(picking);
    // No value means the page was left without a choice. The broadcast is made after this test, so
    // leaving creates none.
    if (!chosen || !context) co_return;
    chatPageHooks().showBroadcastPage(account, services.state.newBroadcast(*chosen), true);
    co_return;
  }
  PickerRequest request{.action = t(QStringLiteral("下一步")),
                        .items = friendItems(candidates, &AppState::multiSendBlocker),
                        .title = t(QStringLiteral("新增通知")),
                        .empty = noContactsText(),
                        .min = 1,
                        .max = kNoticeRecipients};
  const std::optional<QStringList> picked = co_await showPicker(services.ui, std::move(request));
  if (!picked || !context) co_return;
  const models::Broadcast broadcast = services.state.newBroadcast(pickedFriends(candidates, *picked));
  chatPageHooks().showBroadcastPage(account, broadcast, false);
}

namespace {

// Names the group with the picked friends and opens its draft; whether the
// draft was started.
QCoro::Task<bool> startDraft(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                             QList<FriendPtr> friends, bool single) {
  QCoro::Task<std::optional<models::GroupDraft>> starting =
      createGroupDraft(services.state, services.ui, context, account, std::move(friends), single);
  const std::optional<models::GroupDraft> draft = co_await std::move(starting);
  if (!draft) co_return false;
  // The draft exists by now, so the result is true even when the context or the home is gone and
  // nothing can be opened.
  if (context && services.home) services.home->open({QStringLiteral("draft"), draft->id});
  co_return true;
}

}  // namespace

QCoro::Task<void> desktopNewGroup(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                  bool single) {
  const QList<FriendPtr> candidates = friendsByName(connectedFriends(*account, false));
  if (services.pickContacts) {
    // The phone's picker stays under the name question, so that a cancel or
    // a failure comes back to the ticks; the draft page takes its place.
    ContactPickRequest request{.candidates = candidates,
                               .blocker = &AppState::multiSendBlocker,
                               .limit = kGroupInvitees,
                               .minimum = kGroupLeastInvitees,
                               .whenDone = [services, context, account, single](QList<FriendPtr> friends) {
                                 // startDraft takes its arguments by value, so the running task
                                 // holds its own copies and does not rely on this lambda's
                                 // captures.
                                 return startDraft(services, context, account, std::move(friends), single);
                               }};
    QCoro::Task<std::optional<QList<FriendPtr>>> picking = services.pickContacts(std::move(request));
    // The picked list is ignored because whenDone has already started the draft; using it here
    // would start a second one.
    co_await std::move(picking);
    co_return;
  }
  PickerRequest request{.action = t(QStringLiteral("下一步")),
                        .items = friendItems(candidates, &AppState::multiSendBlocker),
                        .title = single ? t(QStringLiteral("新增主题群组")) : t(QStringLiteral("新增群组")),
                        .empty = noContactsText(),
                        .min = kGroupLeastInvitees,
                        .max = kGroupInvitees,
                        .tooFew = t(QStringLiteral("要邀请 {p0}–{p1} 位好友"),
                                    {{QStringLiteral("p0"), QString::number(kGroupLeastInvitees)},
                                     {QStringLiteral("p1"), QString::number(kGroupInvitees)}})};
  const std::optional<QStringList> picked = co_await showPicker(services.ui, std::move(request));
  if (!picked || !context) co_return;
  QCoro::Task<bool> starting = startDraft(services, context, account, pickedFriends(candidates, *picked), single);
  // The result is dropped: the dialog has closed, so unlike the page there is nothing to keep open
  // after a failure.
  co_await std::move(starting);
}

// state and ui are held by reference across the waits and must outlive them, while the other
// arguments live in the coroutine's own frame. No value covers a cancel, a vanished context, a
// blank name and a failed start alike.
QCoro::Task<std::optional<models::GroupDraft>> createGroupDraft(AppState& state, UiHost& ui,
                                                                QPointer<QObject> context, AccountPtr account,
                                                                QList<FriendPtr> friends, bool single) {
  const QString unknown = t(QStringLiteral("未知用户"));
  QStringList names;
  // QList::first(n) needs n to be no larger than the list, hence the min. Friends A to E give
  // "A、B、C", and two friends give both names.
  for (const FriendPtr& contact : friends.first(std::min<qsizetype>(friends.size(), 3)))
    names.append(contact->displayName(unknown));
  const std::optional<QString> answer = co_await promptText(ui, t(QStringLiteral("群名称")), {}, names.join(u"、"));
  if (!answer || !context) co_return std::nullopt;
  const QString name = answer->trimmed();
  // Tested after trimming, so a name of nothing but spaces is refused as well.
  if (name.isEmpty()) {
    showSnack(ui, t(QStringLiteral("群名称不能为空")));
    co_return std::nullopt;
  }
  QCoro::Task<models::GroupDraft> starting = state.groupState().startGroup(std::move(account), std::move(friends), name, single);
  // A failed start arrives as outcome.failure instead of an exception, so it can be shown here and
  // the caller just sees no draft.
  Attempt<models::GroupDraft> outcome = co_await attempted(std::move(starting));
  if (outcome.failure) {
    showSnack(ui, t(QStringLiteral("发起失败：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}}));
    co_return std::nullopt;
  }
  co_return std::move(outcome.value);
}

}  // namespace velaro::app
