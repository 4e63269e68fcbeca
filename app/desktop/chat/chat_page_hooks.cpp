/*
 * Routes requests to open a chat, group or broadcast page through one replaceable, process-wide
 * set of callbacks. By default they only log; while a HomeChatPages exists they turn each request
 * into a pane key and open it in the home model.
 */
#include "desktop/chat/chat_page_hooks.h"

#include <QDebug>
#include <QPointer>

namespace velaro::app {

ChatPageHooks& chatPageHooks() {
  // Returned by reference, so assigning to the result replaces the hooks for every caller.
  static ChatPageHooks hooks = noChatPages();
  return hooks;
}

std::optional<models::Broadcast>& lastOpenedBroadcast() {
  static std::optional<models::Broadcast> broadcast;
  return broadcast;
}

ChatPageHooks noChatPages() {
  return {
      .showChatPage = [](AccountPtr, FriendPtr, QString) { qInfo() << "no chat page to open"; },
      .showGroupChatPage = [](AccountPtr, GroupPtr, bool) { qInfo() << "no group chat page to open"; },
      .showBroadcastPage = [](AccountPtr, models::Broadcast, bool) { qInfo() << "no broadcast page to open"; },
  };
}

HomeChatPages::HomeChatPages(HomeModel& home) : QObject(&home) {
  // The hooks are global and could be called after the home is gone; the guarded pointer then
  // makes them do nothing.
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
            // Stored before opening, because the pane key carries only the broadcast's id and not
            // its content.
            lastOpenedBroadcast() = broadcast;
            target->openChat({QStringLiteral("broadcast"), broadcast.id});
          },
  };
}

HomeChatPages::~HomeChatPages() { chatPageHooks() = noChatPages(); }

}  // namespace velaro::app
