#include "desktop/chat/chat_pane_model.h"

#include <QPointer>

#include "chat/avatars.h"
#include "chat/message_summaries.h"
#include "desktop/chat/avatar_map.h"
#include "chat/unread_divider.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

QString unknownUser() { return t(QStringLiteral("未知用户")); }

}  // namespace

ChatPaneModel::ChatPaneModel(AppState& state, Clock& clock, PaneOutbox& outbox, MessageMenuHost* menus,
                             AccountPtr account, FriendPtr contact, QString noticeId, QObject* parent)
    : QObject(parent),
      state_(state),
      clock_(clock),
      account_(std::move(account)),
      friend_(std::move(contact)),
      noticeId_(std::move(noticeId)),
      conversation_(state_.conversationWith(account_, friend_)),
      messages_(state_, clock_, outbox, menus, account_, conversation_, noticeId_) {
  messages_.setBubbleSetUp([this](MessageBubbleModel& bubble) { listenTo(bubble); });
  state_.openChat(account_, friend_);
  connect(&pinned_, &DesktopPinnedBarModel::jump, this, &ChatPaneModel::jumpTo);
  connect(&pinned_, &DesktopPinnedBarModel::unpin, this, [this](const QString& id) {
    for (const models::Message& message : conversation_->messages) {
      if (message.id() == id) {
        startDetached(state_.pinMessage(account_, friend_, message, false), QStringLiteral("unpin"));
        return;
      }
    }
  });
  if (noticeId_.isEmpty()) {
    // Decided once: the divider stays while the pane lives, though the
    // thread is read right after the first frame.
    QList<models::Message> privateMessages;
    for (const models::Message& message : conversation_->privateMessages()) privateMessages.append(message);
    firstUnread_ = chat::firstUnreadId(privateMessages, conversation_->unread);
    messages_.setDividerAnchor(firstUnread_);
  }
  listener_ = state_.addListener([this] { onStateChanged(); });
  updatePins();
  markReadLater();
  if (firstUnread_) {
    reveal_ = clock_.startTimer(0, [this] {
      const int row = messages_.rowOf(*firstUnread_);
      if (row >= 0) emit jumpRequested(row, true);
    });
  }
}

ChatPaneModel::~ChatPaneModel() {
  state_.removeListener(listener_);
  state_.relock(*conversation_);
}

void ChatPaneModel::listenTo(MessageBubbleModel& bubble) {
  MessageBubbleModel* source = &bubble;
  connect(source, &MessageBubbleModel::quoteTapped, this, [this, source] { jumpTo(source->input().message.reply()); });
  connect(source, &MessageBubbleModel::personOpened, this, [this](const QString& sid) {
    if (sid == friend_->sid && !showInfo_) toggleInfo();
  });
  connect(source, &MessageBubbleModel::avatarTapped, this, [this] {
    if (!showInfo_) toggleInfo();
  });
}

void ChatPaneModel::onStateChanged() {
  updatePins();
  markReadLater();
  emit changed();
}

void ChatPaneModel::markReadLater() {
  // After the frame that shows the new messages, not inside the notification.
  markRead_ = clock_.startTimer(0, [this] {
    if (noticeId_.isEmpty()) {
      state_.markRead(*conversation_);
    } else {
      state_.markNoticeRead(*conversation_, noticeId_);
    }
  });
}

void ChatPaneModel::updatePins() {
  const QString ownName = account_->nickname.isEmpty() ? account_->username() : account_->nickname;
  QList<PinnedEntry> entries;
  for (const models::Message& message : conversation_->pinned()) {
    if (message.notice() != noticeId_) continue;
    const models::PinMark* mark = conversation_->pins.find(message.id());
    const QString by = mark ? mark->by : QString();
    const QString pinner = by.isEmpty()                ? QString()
                           : by == account_->sid()     ? ownName
                                                       : friend_->displayName(unknownUser());
    entries.append({.id = message.id(), .text = chat::messageSummary(state_.revealed(message)), .pinnedBy = pinner, .canUnpin = true});
  }
  pinned_.setEntries(std::move(entries));
}

QString ChatPaneModel::title() const { return friend_->displayName(unknownUser()); }

QVariantMap ChatPaneModel::avatar() const { return avatarMap(chat::friendAvatar(*friend_)); }

QString ChatPaneModel::tag() const { return noticeId_.isEmpty() ? QString() : t(QStringLiteral("通知")); }

QStringList ChatPaneModel::banners() const {
  QStringList banners;
  if (!friend_->demo && state_.messenger && !friend_->peerFkPub) {
    banners.append(t(QStringLiteral("正在和对方交换密钥，暂时不能发消息")));
  }
  if (account_->inUseElsewhere()) {
    banners.append(t(QStringLiteral("这个账号已在另一台设备上使用，本机收不到新消息")));
  } else if (account_->relayError() == QStringLiteral("not_found")) {
    banners.append(t(QStringLiteral("中继上已没有这个账号（可能已在别处删除），本机收不到新消息")));
  }
  if (friend_->relayMissing) banners.append(t(QStringLiteral("对方已不在此中继")));
  return banners;
}

bool ChatPaneModel::canCall() const { return state_.calls && !friend_->demo && noticeId_.isEmpty(); }

bool ChatPaneModel::canNudge() const { return !friend_->demo && noticeId_.isEmpty(); }

QString ChatPaneModel::infoTooltip() const { return showInfo_ ? t(QStringLiteral("关闭")) : t(QStringLiteral("信息")); }

QString ChatPaneModel::localOnlyNotice() { return t(QStringLiteral("消息只保存在本机，换设备不会恢复")); }

QString ChatPaneModel::subtitle() const {
  const std::int64_t burnTtl = noticeId_.isEmpty() ? conversation_->burnTtl : 0;
  if (burnTtl < 1) return {};
  return t(QStringLiteral("阅后即焚（{p0}）"), {{QStringLiteral("p0"), chat::burnTtlLabel(burnTtl)}});
}

QString ChatPaneModel::composerHint() const { return noticeId_.isEmpty() ? subtitle() : t(QStringLiteral("回复通知")); }

void ChatPaneModel::toggleInfo() {
  showInfo_ = !showInfo_;
  emit changed();
}

void ChatPaneModel::closeInfo() {
  if (!showInfo_) return;
  showInfo_ = false;
  emit changed();
}

void ChatPaneModel::jumpTo(const QString& id) {
  const int row = messages_.rowOf(id);
  if (row < 0) return;
  messages_.highlight(id);
  emit jumpRequested(row, false);
}

void ChatPaneModel::sendText(const QString& text) { startDetached(sendTextTask(text), QStringLiteral("send text")); }

QCoro::Task<void> ChatPaneModel::sendTextTask(QString text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) co_return;
  QPointer<ChatPaneModel> alive(this);
  state_.lastError.reset();
  TextSendOptions options{.burnTtl = noticeId_.isEmpty() ? conversation_->burnTtl : 0, .noticeId = noticeId_};
  co_await state_.sendText(account_, friend_, trimmed, std::move(options));
  if (!alive || !state_.lastError) co_return;
  emit sendFailed(text, t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), *state_.lastError}}));
}

void ChatPaneModel::nudge() {
  if (canNudge()) startDetached(state_.nudgeFriend(account_, friend_), QStringLiteral("nudge"));
}

}  // namespace velaro::app
