#pragma once

#include "chat_actions/call_launcher.h"
#include "chat_fixture.h"
#include "desktop/chat/chat_pane_model.h"
#include "fake_pane_outbox.h"
#include "scripted_files.h"
#include "scripted_sheets.h"
#include "scripted_ui_host.h"

// Messages of a friend for the desktop chat's tests, received through the
// state as the engine hands them over.
namespace velaro::app::testing {

class DesktopChatTest : public ChatTest {
 protected:
  DesktopChatTest() {
    peer_->nickname = QStringLiteral("Bob");
    peer_->markChanged();
    amy_ = addFriend(*account_, QStringLiteral("S-amy"));
    amy_->nickname = QStringLiteral("Amy");
    amy_->markChanged();
  }

  // Message n of the friend, sent at the clock's present; in the notice
  // thread when a notice id is given.
  static models::Message fromFriend(int n, const QString& text, qint64 atMs, const QString& notice = {}) {
    return models::Message(
        models::Message::Fields{.id = idOf(n), .at = models::timeFromMilliseconds(atMs), .text = text, .notice = notice});
  }
  void receive(const FriendPtr& from, int n, const QString& text = QStringLiteral("hi"), const QString& notice = {}) {
    clock_.advance(1000);
    await(state().receiveMessage(account_, from, fromFriend(n, text, clock_.nowMs(), notice), false));
  }

  // A pane over the fixture's state, outbox, scripted dialogs and clipboard.
  std::unique_ptr<ChatPaneModel> openPane(const FriendPtr& contact, const QString& notice = {}) {
    return std::make_unique<ChatPaneModel>(ChatPaneServices{.state = state(),
                                                            .clock = clock_,
                                                            .ui = ui_,
                                                            .sheets = sheets_,
                                                            .calls = calls_,
                                                            .outbox = outbox_,
                                                            .menus = nullptr,
                                                            .clipboard = clipboard_},
                                           account_, contact, notice);
  }

  FriendPtr amy_;
  FakePaneOutbox outbox_;
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  NoCallLauncher calls_;
  MemoryClipboard clipboard_;
};

}  // namespace velaro::app::testing
