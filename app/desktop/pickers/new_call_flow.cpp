/*
 * Leads from the call button to a running call: check the network, let the user pick friends, then
 * start. startNewCall can also be used alone and makes its own checks on the call services and on
 * calls in progress. Only a call to one friend is launched here.
 */
#include "desktop/desktop_ui_host.h"
#include "desktop/pickers/desktop_pickers.h"
#include "desktop/pickers/picker_flows.h"
#include "l10n/localisation.h"
#include "services/messaging/messenger.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// One less than the people limits below, as the caller takes a place: 8 of 9 for video, 11 of 12
// for voice.
constexpr int kVideoPicks = 8;
constexpr int kVoicePicks = 11;
// People in a group call, the caller included.
constexpr int kVideoCallPeople = 9;
constexpr int kVoiceCallPeople = 12;

// Turns the exception of requireNetwork() into a plain false, so callers can weigh it against
// other signs of a connection.
QCoro::Task<bool> deviceOnline(AppState& state) {
  bool online = true;
  try {
    co_await state.requireNetwork();
  } catch (...) {
    online = false;
  }
  co_return online;
}

}  // namespace

QCoro::Task<bool> checkCallNetwork(AppState& state, UiHost& ui, AccountPtr account) {
  const bool online = co_await deviceOnline(state);
  // A live messenger connection for the account's master is enough even when the device check
  // fails. The account may be null; then only the device check counts.
  if (online || (account && state.messenger() && state.messenger()->isConnected(account->master().id))) co_return true;
  showSnack(ui, t(QStringLiteral("当前无网络")));
  co_return false;
}

bool startNewCall(AppState& state, UiHost& ui, CallLauncher& calls, AccountPtr account, QList<FriendPtr> friends,
                  bool video) {
  if (!state.calls() || friends.isEmpty()) return false;
  // Single and group calls are held by separate services, and a call in either one blocks a new
  // one.
  if (state.calls()->call() || (state.groupCalls() && state.groupCalls()->call())) {
    showSnack(ui, t(QStringLiteral("已有通话在进行")));
    return false;
  }
  if (friends.size() == 1) {
    calls.open(*state.calls(), std::move(account), friends.first(), video);
    return true;
  }
  const int most = video ? kVideoCallPeople : kVoiceCallPeople;
  if (!state.groupCalls()) return false;
  // The caller is counted too: 8 friends make 9 and pass for video, 9 friends make 10 and get the
  // message.
  if (friends.size() + 1 > most) {
    showSnack(ui, t(QStringLiteral("多人通话最多 {p0} 人"), {{QStringLiteral("p0"), QString::number(most)}}));
    return false;
  }
  // The group call view is not built: nothing opens.
  return false;
}

QCoro::Task<void> desktopNewCall(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                 bool video) {
  AppState& state = services.state;
  if (!state.calls()) co_return;
  const bool network = co_await checkCallNetwork(state, services.ui, account);
  // context may vanish during any wait, so it is tested after each one before more UI is opened.
  if (!network || !context) co_return;
  QList<FriendPtr> callable;
  for (const FriendPtr& contact : account->connectedFriends()) {
    // Demo contacts and accounts that live on this device are left out of the picker.
    if (!contact->demo && !state.isLocalAccount(contact->sid)) callable.append(contact);
  }
  const QList<FriendPtr> candidates = friendsByName(std::move(callable));
  PickerRequest request{.action = video ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话")),
                        .items = friendItems(candidates),
                        .title = video ? t(QStringLiteral("拨打视频")) : t(QStringLiteral("拨打语音")),
                        .empty = t(QStringLiteral("还没有联系人，点右上角加好友")),
                        .min = 1,
                        .max = video ? kVideoPicks : kVoicePicks};
  const std::optional<QStringList> picked = co_await showDesktopPicker(services.ui, std::move(request));
  if (!picked || !context) co_return;
  // The picks are resolved against the same candidates list that produced the picker's items.
  startNewCall(state, services.ui, services.calls, account, pickedFriends(candidates, *picked), video);
}

}  // namespace velaro::app
