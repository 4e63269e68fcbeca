#include <QPointer>

#include "chat_actions/chat_actions.h"
#include "l10n/localisation.h"
#include "ui/feedback.h"

// What the message menu's answer does, and the favorites of the chat.
namespace velaro::app {
namespace {

const QString kReactPrefix = QStringLiteral("react:");

}  // namespace

QCoro::Task<void> ChatActions::runMessageAction(models::Message message, QString key) {
  QPointer<ChatActions> self(this);
  if (key.startsWith(kReactPrefix)) {
    co_await toggleReaction(std::move(message), key.mid(kReactPrefix.size()));
  } else if (key == QLatin1String("reply")) {
    setReplying(message);
  } else if (key == QLatin1String("edit")) {
    co_await edit(std::move(message));
  } else if (key == QLatin1String("copy")) {
    if (copyText) copyText(message.text());
    snack(t(QStringLiteral("已复制")));
  } else if (key == QLatin1String("pin")) {
    co_await pinMessage(message, !conversation()->isPinned(message.id()));
  } else if (key == QLatin1String("recall")) {
    ConfirmRequest question{.content = t(QStringLiteral("撤回这条消息？")), .confirmLabel = t(QStringLiteral("撤回"))};
    const std::optional<bool> answer = co_await showConfirmDialog(services_.ui, std::move(question));
    if (answer == true && self) co_await recall(std::move(message));
  } else if (key == QLatin1String("delete")) {
    ConfirmRequest question{.title = t(QStringLiteral("删除这条消息？")),
                            .content = t(QStringLiteral("是否删除本条消息")),
                            .confirmLabel = t(QStringLiteral("删除")),
                            .destructive = true,
                            .icon = QStringLiteral("delete")};
    const std::optional<bool> answer = co_await showConfirmDialog(services_.ui, std::move(question));
    if (answer == true && self) co_await deleteLocal(std::move(message));
  }
}

bool ChatActions::isFavorited(const QList<models::Message>& messages) const {
  for (const models::FavItem& item : account_->favorites) {
    if (!item.source || item.source->chatKind != models::FavChatKind::single || item.source->chatId != contact_->sid) {
      continue;
    }
    for (const models::Message& message : messages) {
      if (item.source->msgIds.contains(message.id())) return true;
    }
  }
  return false;
}

models::FavSource ChatActions::favoriteSource(const QList<models::Message>& messages) const {
  models::FavSource source{.chatKind = models::FavChatKind::single, .chatId = contact_->sid};
  for (const models::Message& message : messages) source.msgIds.append(message.id());
  const QString friendName = contact_->displayName(t(QStringLiteral("未知用户")));
  source.senderName = !messages.isEmpty() && messages.first().out() ? account_->username() : friendName;
  source.chatName = friendName;
  if (!messages.isEmpty()) source.sentAt = messages.first().at();
  return source;
}

}  // namespace velaro::app
