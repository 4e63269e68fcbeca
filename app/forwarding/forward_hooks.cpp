/*
 * Keeps one set of forward hooks for the process, built on first use from functions that only log,
 * so both can be called before a page sets its own.
 */
#include "forwarding/forward_hooks.h"

#include <QDebug>

namespace velaro::app {

ForwardHooks& forwardHooks() {
  static ForwardHooks hooks = noForwardPage();
  return hooks;
}

ForwardHooks noForwardPage() {
  return {
      .open = [](QObject*, AccountPtr, models::Message) { qInfo() << "no forward page to open"; },
      .openAll = [](QObject*, AccountPtr, QList<models::Message> messages) {
        qInfo() << "no forward page to open for" << messages.size() << "messages";
      },
  };
}

}  // namespace velaro::app
