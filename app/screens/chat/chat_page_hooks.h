#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/broadcast.h"
#include "screens/home/home_model.h"
#include "screens/home/mobile_page_stack.h"
#include "state/app_state.h"

namespace velaro::app {

// Where "open this conversation" goes. Every place that opens a chat calls
// these hooks, read at the moment of the call, instead of building a page.
struct ChatPageHooks {
  // The private chat for an empty notice id, else that notice thread.
  std::function<void(AccountPtr, FriendPtr, QString noticeId)> showChatPage;
  std::function<void(AccountPtr, GroupPtr, bool replace)> showGroupChatPage;
  std::function<void(AccountPtr, models::Broadcast, bool replace)> showBroadcastPage;
};

// The process's hooks; main thread only.
ChatPageHooks& chatPageHooks();
// The broadcast last opened through the home's hook: a new one is held by
// its account only from its first send, so its pane finds it here.
std::optional<models::Broadcast>& lastOpenedBroadcast();
// The hooks while no desktop home is shown: each pushes the mobile page of
// the conversation.
ChatPageHooks mobileChatPages();

// While it lives, the hooks open conversations in the home's right pane,
// switching the home to its chats section; it restores the defaults when
// destroyed.
class HomeChatPages : public QObject {
 public:
  explicit HomeChatPages(HomeModel& home);
  ~HomeChatPages() override;
};

}  // namespace velaro::app
