/*
 * Maps a menu key to one chat action or clipboard write, waiting for those actions that are
 * coroutines. True means the key was matched, not that the action succeeded; an unmatched key
 * touches nothing and gives false.
 */
#include "desktop/chat/message_action_keys.h"

namespace velaro::app {

QCoro::Task<bool> runMessageAction(ChatActions& actions, TextClipboard& clipboard, models::Message message,
                                   QString key, bool pinned) {
  static const QString reactPrefix = QStringLiteral("react:");
  if (key.startsWith(reactPrefix)) {
    // The rest of the key is the reaction itself: "react:👍" toggles "👍".
    co_await actions.toggleReaction(message, key.mid(reactPrefix.size()));
  } else if (key == QLatin1String("reply")) {
    actions.setReplying(message);
  } else if (key == QLatin1String("edit")) {
    co_await actions.edit(message);
  } else if (key == QLatin1String("pin")) {
    // pinned is the state before the choice, so its opposite is requested.
    co_await actions.pinMessage(message, !pinned);
  } else if (key == QLatin1String("recall")) {
    co_await actions.recall(message);
  } else if (key == QLatin1String("delete")) {
    co_await actions.deleteLocal(message);
  } else if (key == QLatin1String("copy")) {
    clipboard.setText(message.text());
  } else if (key == QLatin1String("copyTranslation")) {
    clipboard.setText(message.tr());
  } else if (key == QLatin1String("copyTranscript")) {
    clipboard.setText(message.stt());
  } else {
    co_return false;
  }
  co_return true;
}

}  // namespace velaro::app
