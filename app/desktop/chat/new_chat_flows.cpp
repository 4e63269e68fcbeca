/*
 * Keeps one set of flows for the process, created on first use with versions that only log. The
 * reference is mutable, so assigning through it changes what later callers get.
 */
#include "desktop/chat/new_chat_flows.h"

#include <QDebug>

namespace velaro::app {

NewChatFlows& newChatFlows() {
  static NewChatFlows flows = noNewChatFlows();
  return flows;
}

NewChatFlows noNewChatFlows() {
  return {
      .newGroup = [](AccountPtr, bool single) { qInfo() << "no new group flow; single admin:" << single; },
      .newBroadcast = [](AccountPtr) { qInfo() << "no new notice flow"; },
      .newCall = [](AccountPtr, bool video) { qInfo() << "no new call flow; video:" << video; },
  };
}

}  // namespace velaro::app
