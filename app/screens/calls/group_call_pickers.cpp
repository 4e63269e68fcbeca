/*
 * Opens the pickers for group calls and hands the results to the launcher. Each picker is a
 * coroutine that waits for its dialog and yields no value when the user leaves it. Picking members
 * takes one of two routes, a page on the phone or the general picker elsewhere, while starting and
 * joining need the state's group call service and do nothing without it.
 */
#include "screens/calls/group_call_pickers.h"

#include "call_screens/new_call.h"
#include "l10n/localisation.h"
#include "screens/calls/call_member_picker_model.h"
#include "screens/calls/group_call_pick_model.h"
#include "screens/pickers/window_pickers.h"

namespace velaro::app {

QCoro::Task<std::optional<QStringList>> showCallPicker(WindowUiHost& ui, QStringList sids, CallPickNameOf nameOf,
                                                       QStringList joined, bool asPage) {
  auto* dialog = new CallMemberPickerModel(std::move(sids), std::move(nameOf), std::move(joined), &ui);
  if (asPage) dialog->showAsSheet();
  const std::optional<QVariant> result = co_await ui.show(dialog);
  // No result means the dialog was left; an empty list that was confirmed is passed on as an empty
  // list, unlike in pickMembers.
  if (!result) co_return std::nullopt;
  co_return result->toStringList();
}

QCoro::Task<bool> WindowGroupCallPages::checkNetwork(AppState& state, AccountPtr account) {
  auto checking = checkCallNetwork(state, ui_, std::move(account));
  co_return co_await checking;
}

QCoro::Task<std::optional<QList<QString>>> WindowGroupCallPages::pickMembers(QList<QString> candidates,
                                                                              NameOf nameOf, bool video) {
  // Calling an empty std::function throws, so it is tested first. It is asked anew for each pick,
  // so the answer may change while the window lives.
  if (onPhone_ && onPhone_()) {
    // Moving the candidates and nameOf away is fine here because this branch returns on both paths
    // and never reaches the loop below.
    auto* page = new GroupCallPickModel(GroupCallChoice(std::move(candidates), std::move(nameOf), video), ui_, &ui_);
    page->showAsSheet();
    const std::optional<QVariant> chosen = co_await ui_.show(page);
    if (!chosen) co_return std::nullopt;
    co_return chosen->toStringList();
  }
  QList<PickItem> items;
  for (const QString& sid : candidates) {
    const QString name = nameOf(sid);
    items.append({.id = sid, .label = name, .avatar = {.seed = sid, .label = name, .picked = {}, .picture = {}},
                  .note = std::nullopt});
  }
  // The room constants count the user as well, hence the minus one: 8 others with video, 11
  // without.
  PickerRequest request{.action = video ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话")),
                        .items = std::move(items),
                        .title = t(QStringLiteral("选择成员")),
                        .empty = t(QStringLiteral("群里没有其他成员")),
                        .min = 1,
                        .max = (video ? kVideoRoomPeople : kVoiceRoomPeople) - 1};
  auto picking = showPicker(ui_, std::move(request));
  const std::optional<QStringList> picked = co_await picking;
  // An empty pick counts as leaving the dialog, so a caller that gets a list has at least one SID.
  if (!picked || picked->isEmpty()) co_return std::nullopt;
  co_return QList<QString>(*picked);
}

void WindowGroupCallPages::start(AccountPtr account, GroupPtr group, QList<QString> picked, bool video) {
  if (state_.groupCalls()) pages_.openGroup(*state_.groupCalls(), std::move(account), std::move(group), picked, video);
}

void WindowGroupCallPages::join(AccountPtr account, GroupPtr group) {
  if (state_.groupCalls()) pages_.joinGroup(*state_.groupCalls(), std::move(account), std::move(group));
}

}  // namespace velaro::app
