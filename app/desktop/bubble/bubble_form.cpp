/*
 * Chooses the form of a message's bubble and the wording of its notice; the checks stand in order
 * of precedence, and the first match wins.
 */
#include "desktop/bubble/bubble_form.h"

#include "l10n/localisation.h"

namespace velaro::app {

bool isNudgeNote(const models::Message& message) {
  return message.system() && message.id().startsWith(u"nudge-");
}

BubbleForm bubbleForm(const models::Message& message, bool blocked, bool namesKnown) {
  if (message.call() && !blocked) return BubbleForm::callNote;
  // While the names are unknown a nudge falls through to the plain notice, being a system message
  // as well; a blocked one does the same.
  if (isNudgeNote(message) && !blocked && namesKnown) return BubbleForm::nudgeNote;
  if (message.system() || message.recalled() || message.burned() || blocked) return BubbleForm::notice;
  return BubbleForm::regular;
}

QString noticeText(const models::Message& message, bool blocked, const QString& sender) {
  if (message.system()) return message.text();
  if (message.recalled()) {
    if (blocked) return t(QStringLiteral("已屏蔽的消息"));
    if (message.out()) return t(QStringLiteral("你撤回了一条消息"));
    if (sender.isEmpty()) return t(QStringLiteral("对方撤回了一条消息"));
    return t(QStringLiteral("{p0} 撤回了一条消息"), {{QStringLiteral("p0"), sender}});
  }
  if (message.burned() && !blocked) return t(QStringLiteral("阅后即焚消息已销毁"));
  // The fallback also takes a message that is both burned and blocked.
  return t(QStringLiteral("已屏蔽的消息"));
}

}  // namespace velaro::app
