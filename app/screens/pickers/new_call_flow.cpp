/*
 * Starts a voice or video call with friends picked in a dialog. The network check comes before the
 * picker, so nobody chooses people for a call that cannot start. After both waits the context is
 * tested, and a vanished opener ends the flow quietly.
 */
#include "l10n/localisation.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/window_pickers.h"

namespace velaro::app {

QCoro::Task<void> desktopNewCall(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                 bool video) {
  AppState& state = services.state;
  if (!state.calls()) co_return;
  const bool network = co_await checkCallNetwork(state, services.ui, account);
  if (!network || !context) co_return;
  const QList<FriendPtr> candidates = newCallContacts(state, *account);
  // One place in the room is kept back from the picker: a room for 9 people would let 8 friends be
  // picked.
  const int most = video ? kVideoRoomPeople : kVoiceRoomPeople;
  PickerRequest request{.action = video ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话")),
                        .items = friendItems(candidates),
                        .title = video ? t(QStringLiteral("拨打视频")) : t(QStringLiteral("拨打语音")),
                        .empty = t(QStringLiteral("还没有联系人，点右上角加好友")),
                        .min = 1,
                        .max = most - 1};
  const std::optional<QStringList> picked = co_await showPicker(services.ui, std::move(request));
  if (!picked || !context) co_return;
  // Both launchers are handed over, so the choice between a direct and a group call is left to
  // startNewCall.
  auto starting = startNewCall(state, services.ui, {.direct = services.calls, .group = services.groupCalls}, account,
                               pickedFriends(candidates, *picked), video);
  co_await starting;
}

}  // namespace velaro::app
