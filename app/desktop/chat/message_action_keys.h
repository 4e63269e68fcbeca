#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "chat_actions/chat_actions.h"
#include "desktop/onboarding/desktop_files.h"
#include "models/message.h"

namespace velaro::app {

// Carries out the entry a bubble's menu or hover bar chose ("reply",
// "react:👍", …) on the message through the shared chat actions. Whether
// it did: keys of features not built yet (translating, forwarding,
// favourites, stickers, downloads, reports) do nothing.
QCoro::Task<bool> runMessageAction(ChatActions& actions, TextClipboard& clipboard, models::Message message,
                                   QString key, bool pinned);

}  // namespace velaro::app
