#include "screens/chat/chat_page_hooks.h"

#include <QPointer>

namespace velaro::app {

ChatPageHooks& chatPageHooks() {
  static ChatPageHooks hooks = mobileChatPages();
  return hooks;
}

std::optional<models::Broadcast>& lastOpenedBroadcast() {
  static std::optional<models::Broadcast> broadcast;
  return broadcast;
}

void MobilePageStack::push(QStringList key, bool replace) {
  if (replace && !keys_.isEmpty()) keys_.removeLast();
  keys_.append(key);
  emit pushed(key, replace);
  emit changed();
}

void MobilePageStack::pop() {
  if (keys_.isEmpty()) return;
  keys_.removeLast();
  emit popped();
  emit changed();
}

void MobilePageStack::clear() {
  if (keys_.isEmpty()) return;
  keys_.clear();
  emit cleared();
  emit changed();
}

MobilePageStack& mobilePages() {
  static MobilePageStack* stack = new MobilePageStack;  // lives to the process's end
  return *stack;
}

ChatPageHooks mobileChatPages() {
  return {
      .showChatPage =
          [](AccountPtr, FriendPtr contact, QString noticeId) {
            mobilePages().push({QStringLiteral("chat"), contact->sid, noticeId});
          },
      .showGroupChatPage =
          [](AccountPtr, GroupPtr group, bool replace) {
            mobilePages().push({QStringLiteral("group"), group->gid}, replace);
          },
      .showBroadcastPage =
          [](AccountPtr, models::Broadcast broadcast, bool replace) {
            lastOpenedBroadcast() = broadcast;
            mobilePages().push({QStringLiteral("broadcast"), broadcast.id}, replace);
          },
  };
}

HomeChatPages::HomeChatPages(HomeModel& home) : QObject(&home) {
  QPointer<HomeModel> target(&home);
  chatPageHooks() = {
      .showChatPage =
          [target](AccountPtr, FriendPtr contact, QString noticeId) {
            if (target) target->openChat({QStringLiteral("chat"), contact->sid, noticeId});
          },
      .showGroupChatPage =
          [target](AccountPtr, GroupPtr group, bool) {
            if (target) target->openChat({QStringLiteral("group"), group->gid});
          },
      .showBroadcastPage =
          [target](AccountPtr, models::Broadcast broadcast, bool) {
            if (!target) return;
            lastOpenedBroadcast() = broadcast;
            target->openChat({QStringLiteral("broadcast"), broadcast.id});
          },
  };
}

HomeChatPages::~HomeChatPages() { chatPageHooks() = mobileChatPages(); }

}  // namespace velaro::app

#include "moc_chat_page_hooks.cpp"
