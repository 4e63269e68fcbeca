#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/broadcast.h"
#include "screens/home/home_model.h"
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
// The pages the mobile presentation shows above its home, each by its key:
// ("chat", sid, noticeId), ("group", gid), ("broadcast", id), or another
// key of the home's pages. The mobile root draws the stack; main thread only.
class MobilePageStack : public QObject {
  Q_OBJECT
  Q_PROPERTY(int depth READ depth NOTIFY changed)

 public:
  int depth() const { return static_cast<int>(keys_.size()); }
  const QList<QStringList>& keys() const { return keys_; }
  // With replace, the new page takes the top page's place.
  void push(QStringList key, bool replace = false);
  Q_INVOKABLE void pop();
  // Back to the home (the current sub-account changed).
  void clear();

 signals:
  void changed();
  void pushed(const QStringList& key, bool replace);
  void popped();
  void cleared();

 private:
  QList<QStringList> keys_;
};

// The process's page stack.
MobilePageStack& mobilePages();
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
