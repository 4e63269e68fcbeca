#pragma once

#include <algorithm>

#include "../bubble/scripted_menus.h"
#include "chat_builders.h"
#include "screens/broadcast/broadcast_pane_model.h"

// A broadcast of the fixture's friends Bob and Amy with records and answers
// put straight into the account, for the broadcast pane's tests.
namespace velaro::app::testing {

class BroadcastPaneTest : public DesktopChatTest {
 protected:
  BroadcastPaneTest() {
    broadcast_ = models::Broadcast{.id = "B1", .at = now(), .sids = {peer_->sid, amy_->sid}, .readAt = now()};
  }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

  // Holds the broadcast in the account, as after its first send.
  void hold() {
    account_->broadcasts.append(broadcast_);
    state().notifyListeners();
  }

  std::unique_ptr<BroadcastPaneModel> openBroadcast(LocationChooser* placePicker = nullptr) {
    ChatPaneServices services = paneServices();
    services.pane.menus = &menus_;
    services.pane.placePicker = placePicker;
    return std::make_unique<BroadcastPaneModel>(services, account_, broadcast_, [this] { ++closed_; });
  }

  // A record of the broadcast with one target per status given, in recipient order.
  models::MultiSend& addRecord(const QString& id, const QString& text,
                               const QList<std::pair<QString, models::MultiSendStatus>>& targets) {
    clock_.advance(1000);
    models::MultiSend job{.id = id, .broadcast = broadcast_.id, .at = now(), .text = text};
    for (const auto& [sid, status] : targets) job.targets.append({.sid = sid, .status = status});
    account_->multiSends.prepend(job);
    state().notifyListeners();
    return account_->multiSends.front();
  }

  // A message of the broadcast's notice thread with the friend: an answer, or my private reply.
  void addThreadMessage(const FriendPtr& contact, int n, const QString& text, bool out = false,
                        std::int64_t burnTtl = 0) {
    clock_.advance(1000);
    state()
        .conversationWith(account_, contact)
        ->messages().append(models::Message(models::Message::Fields{
            .id = idOf(n), .out = out, .at = now(), .text = text, .burnTtl = burnTtl, .notice = broadcast_.id}));
    state().notifyListeners();
  }

  // Lets the running multi-sends end, their pauses passing in virtual time.
  bool finishSends() {
    state().setMultiSendGap([] { return 200; });
    return until([&] {
      clock_.advance(200);
      return std::ranges::none_of(account_->multiSends, &models::MultiSend::running);
    });
  }

  models::Broadcast broadcast_;
  ScriptedMenus menus_;
  int closed_ = 0;
};

}  // namespace velaro::app::testing
