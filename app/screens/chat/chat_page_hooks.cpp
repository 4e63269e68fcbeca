/*
 * Holds one process-wide set of callbacks that turn a friend, group or broadcast into a key of
 * strings and hand it either to the mobile page stack or to a HomeModel. The set starts with the
 * mobile callbacks; constructing a HomeChatPages swaps in the home's, destroying it puts the
 * mobile ones back.
 */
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
  // The callbacks sit in process-wide storage and can be called after the home is gone; the
  // guarded pointer is then null and they do nothing.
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
            // Stored before openChat(), because the key carries only the broadcast's id.
            lastOpenedBroadcast() = broadcast;
            target->openChat({QStringLiteral("broadcast"), broadcast.id});
          },
  };
}

HomeChatPages::~HomeChatPages() { chatPageHooks() = mobileChatPages(); }

}  // namespace velaro::app
