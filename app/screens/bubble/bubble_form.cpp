/*
 * Sorts a message into one of four drawing forms and supplies the words for the notice form. Both
 * functions test in a fixed order and the first match wins, so moving a test changes the result
 * for messages that meet several.
 */
#include "screens/bubble/bubble_form.h"

#include "chat/message_summaries.h"
#include "chat/message_tests.h"
#include "l10n/localisation.h"

namespace velaro::app {

BubbleForm bubbleForm(const models::Message& message, bool blocked, bool namesKnown) {
  if (message.call() && !blocked) return BubbleForm::CallNote;
  // A nudge note whose people cannot be named falls through to the tests below.
  if (chat::isNudgeNote(message) && !blocked && namesKnown) return BubbleForm::NudgeNote;
  if (message.system() || message.recalled() || message.burned() || blocked) return BubbleForm::Notice;
  return BubbleForm::Regular;
}

QString noticeText(const models::Message& message, bool blocked, const QString& sender) {
  if (message.system()) return message.text();
  if (message.recalled()) {
    if (blocked) return t(QStringLiteral("已屏蔽的消息"));
    if (message.out() || sender.isEmpty()) return chat::recalledNote(message);
    return t(QStringLiteral("{p0} 撤回了一条消息"), {{QStringLiteral("p0"), sender}});
  }
  if (message.burned() && !blocked) return chat::burnedNote();
  return t(QStringLiteral("已屏蔽的消息"));
}

}  // namespace velaro::app
