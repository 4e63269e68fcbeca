/*
 * Keeps one shared, replaceable set of new-conversation flows that starts as the logging ones, so
 * each can be called before any others are assigned.
 */
#include "screens/chat/new_chat_flows.h"

#include <QDebug>

namespace velaro::app {

NewChatFlows& newChatFlows() {
  static NewChatFlows flows = noNewChatFlows();
  return flows;
}

NewChatFlows noNewChatFlows() {
  return {
      .newGroup = [](QObject*, AccountPtr, bool single) { qInfo() << "no new group flow; single admin:" << single; },
      .newBroadcast = [](QObject*, AccountPtr) { qInfo() << "no new notice flow"; },
      .newCall = [](QObject*, AccountPtr, bool video) { qInfo() << "no new call flow; video:" << video; },
  };
}

}  // namespace velaro::app
