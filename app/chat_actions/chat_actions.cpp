#include "chat_actions/chat_actions.h"

#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "ui/feedback.h"

namespace velaro::app {

ChatActions::ChatActions(Services services, AccountPtr account, FriendPtr contact, QString noticeId,
                         QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      contact_(std::move(contact)),
      noticeId_(std::move(noticeId)) {}

ConversationPtr ChatActions::conversation() const {
  return services_.state.conversationWith(account_, contact_);
}

std::int64_t ChatActions::burnTtl() const { return isNotice() ? 0 : conversation()->burnTtl; }

void ChatActions::setReplying(const models::Message& message) {
  replying_ = message;
  emit replyingChanged();
  if (focusInput) focusInput();
}

void ChatActions::cancelReply() {
  if (!replying_) return;
  replying_.reset();
  emit replyingChanged();
}

void ChatActions::replied(const std::optional<QString>& error) {
  if (!error) cancelReply();
}

QString ChatActions::replySender(const models::Message* message) const {
  if (message && message->out()) return t(QStringLiteral("我"));
  return contact_->displayName(t(QStringLiteral("未知用户")));
}

QString ChatActions::pinnedBy(const std::optional<QString>& sid) const {
  if (!sid || sid->isEmpty()) return {};
  if (*sid == account_->sid()) return account_->username();
  return contact_->displayName(t(QStringLiteral("未知用户")));
}

std::optional<QString> ChatActions::rejectFile(const QString& mime) const {
  if (burnTtl() > 0 && mediaKind(mime) != QLatin1String("image")) {
    return t(QStringLiteral("阅后即焚只能发文字、图片和语音"));
  }
  return std::nullopt;
}

void ChatActions::snack(const QString& text) { showSnack(services_.ui, text); }

void ChatActions::hide() {
  if (hideKeyboard) hideKeyboard();
}

}  // namespace velaro::app

#include "moc_chat_actions.cpp"
