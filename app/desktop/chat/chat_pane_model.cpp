/*
 * Drives one open thread: it builds the message list, composer and actions around a shared
 * conversation, then follows the state. Each state notification rebuilds the pins, schedules
 * marking the thread read, refreshes the composer and emits changed, on which the header getters
 * are read again. Bubbles report taps by signals, which listenTo turns into jumps, side panel
 * changes or detached actions. An empty notice id means the private chat; otherwise pins and read
 * marks are limited to that notice thread.
 */
#include "desktop/chat/chat_pane_model.h"

#include <QPointer>
#include <algorithm>

#include "chat/avatars.h"
#include "chat/message_summaries.h"
#include "desktop/chat/avatar_map.h"
#include "chat/message_tests.h"
#include "chat/unread_divider.h"
#include "desktop/chat/message_action_keys.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

QString unknownUser() { return t(QStringLiteral("未知用户")); }

}  // namespace

// The account, contact and notice id are moved into members first, so later initialisers must use
// the members and not the emptied parameters. Those members also have to be declared ahead of the
// ones built from them.
ChatPaneModel::ChatPaneModel(ChatPaneServices services, AccountPtr account, FriendPtr contact, QString noticeId,
                             QObject* parent)
    : QObject(parent),
      state_(services.state),
      clock_(services.clock),
      clipboard_(services.clipboard),
      account_(std::move(account)),
      friend_(std::move(contact)),
      noticeId_(std::move(noticeId)),
      conversation_(state_.conversationWith(account_, friend_)),
      actions_({.state = state_, .ui = services.ui, .sheets = services.sheets, .calls = services.calls}, account_,
               friend_, noticeId_),
      composer_(ComposerModel::forChat(actions_, services.sheets, services.ui)),
      messages_(state_, clock_, services.outbox, services.menus, account_, conversation_, noticeId_) {
  composer_->attachTo(&dropArea_);
  connect(&actions_, &ChatActions::replyingChanged, this, &ChatPaneModel::changed);
  messages_.setBubbleSetUp([this](MessageBubbleModel& bubble) { listenTo(bubble); });
  state_.openChat(account_, friend_);
  connect(&pinned_, &DesktopPinnedBarModel::jump, this, &ChatPaneModel::jumpTo);
  connect(&pinned_, &DesktopPinnedBarModel::unpin, this, [this](const QString& id) {
    // The bar reports only an id, so the message is looked up again; if it has left the
    // conversation meanwhile, nothing happens.
    for (const models::Message& message : conversation_->messages) {
      if (message.id() == id) {
        startDetached(actions_.pinMessage(message, false), QStringLiteral("unpin"));
        return;
      }
    }
  });
  if (noticeId_.isEmpty()) {
    // Decided once: the divider stays while the pane lives, though the
    // thread is read right after the first frame.
    const QList<models::Message>& all = conversation_->messages;
    // Without notices the stored list can be used as it is; otherwise the private messages are
    // copied out first, so that the divider cannot land on a message this pane does not show. A
    // notice pane skips all this and has no divider.
    if (std::ranges::none_of(all, &models::Message::isNotice)) {
      firstUnread_ = chat::firstUnreadId(all, conversation_->unread);
    } else {
      QList<models::Message> privateMessages;
      for (const models::Message& message : conversation_->privateMessages()) privateMessages.append(message);
      firstUnread_ = chat::firstUnreadId(privateMessages, conversation_->unread);
    }
    messages_.setDividerAnchor(firstUnread_);
  }
  listener_ = state_.addListener([this] { onStateChanged(); });
  updatePins();
  markReadLater();
  if (firstUnread_) {
    // Nobody can be connected to jumpRequested while the constructor runs, so the reveal waits for
    // the event loop. The row is looked up only then, as the list may have changed.
    reveal_ = clock_.startTimer(0, [this] {
      const int row = messages_.rowOf(*firstUnread_);
      if (row >= 0) emit jumpRequested(row, true);
    });
  }
}

// The listener captures this, so it is removed first; no notification raised from then on, relock
// included, can reach the dying pane.
ChatPaneModel::~ChatPaneModel() {
  state_.removeListener(listener_);
  state_.relock(*conversation_);
}

// Capturing the bubble by raw pointer works because the lambdas run only on that bubble's own
// signals, and this as context drops the connections with the pane. The input is read when the
// signal fires, so it is the bubble's current message.
void ChatPaneModel::listenTo(MessageBubbleModel& bubble) {
  MessageBubbleModel* source = &bubble;
  connect(source, &MessageBubbleModel::quoteTapped, this, [this, source] { jumpTo(source->input().message.reply()); });
  connect(source, &MessageBubbleModel::personOpened, this, [this](const QString& sid) {
    // toggleInfo would close a panel that is already open, hence the check. A person other than
    // this friend is ignored.
    if (sid == friend_->sid && !showInfo_) toggleInfo();
  });
  connect(source, &MessageBubbleModel::avatarTapped, this, [this] {
    if (!showInfo_) toggleInfo();
  });
  connect(source, &MessageBubbleModel::actionChosen, this, [this, source](const QString& key) {
    // Copied, because the action can suspend and outlive the bubble or its current input.
    const models::Message message = source->input().message;
    startDetached(runChosen(message, key), QStringLiteral("message action"));
  });
  connect(source, &MessageBubbleModel::openPinRequested, this, [this, source] {
    startDetached(actions_.openPin(source->input().message), QStringLiteral("open PIN message"));
  });
  connect(source, &MessageBubbleModel::openBurnRequested, this, [this, source] {
    startDetached(state_.openBurn(account_, friend_, source->input().message), QStringLiteral("open burn message"));
  });
  connect(source, &MessageBubbleModel::callRequested, this, [this](bool video) { actions_.startCall(video); });
}

QCoro::Task<void> ChatPaneModel::runChosen(models::Message message, QString key) {
  // Read before the action runs, so that it works from the pin state at the time of the choice.
  const bool pinned = conversation_->isPinned(message.id());
  if (!co_await runMessageAction(actions_, clipboard_, message, key, pinned)) {
    qInfo().noquote() << "message action not available yet:" << key;
  }
}

void ChatPaneModel::onStateChanged() {
  updatePins();
  markReadLater();
  composer_->refresh();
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

// Rebuilds the full list each time. The conversation holds pins of the private chat and of its
// notice threads together, so only those whose notice id equals the pane's are kept.
void ChatPaneModel::updatePins() {
  QList<PinnedEntry> entries;
  for (const models::Message& message : conversation_->pinned()) {
    if (message.notice() != noticeId_) continue;
    const models::PinMark* mark = conversation_->pins.find(message.id());
    const QString by = mark ? mark->by : QString();
    // A missing mark and a mark without an author are both passed on as no pinner.
    const QString pinner = actions_.pinnedBy(by.isEmpty() ? std::nullopt : std::optional<QString>(by));
    entries.append({.id = message.id(), .text = chat::messageSummary(state_.revealed(message)), .pinnedBy = pinner, .canUnpin = true});
  }
  pinned_.setEntries(std::move(entries));
}

QString ChatPaneModel::title() const { return friend_->displayName(unknownUser()); }

QVariantMap ChatPaneModel::avatar() const { return avatarMap(chat::friendAvatar(*friend_)); }

QString ChatPaneModel::tag() const { return noticeId_.isEmpty() ? QString() : t(QStringLiteral("通知")); }

// Up to three banners can show at once. Use on another device hides the missing-account banner,
// since the two account problems are tested in one chain; the key and peer banners are independent
// of it.
QStringList ChatPaneModel::banners() const {
  QStringList banners;
  // Demo friends, and a state without a messenger, have no key exchange to wait for.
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
  const std::int64_t burnTtl = actions_.burnTtl();
  // Any time below 1 counts as burning switched off and gives an empty subtitle.
  if (burnTtl < 1) return {};
  return t(QStringLiteral("阅后即焚（{p0}）"), {{QStringLiteral("p0"), chat::burnTtlLabel(burnTtl)}});
}

QString ChatPaneModel::replyTitle() const {
  const std::optional<models::Message>& target = actions_.replying();
  if (!target) return {};
  return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), actions_.replySender(&*target)}});
}

QString ChatPaneModel::replySummary() const {
  const std::optional<models::Message>& target = actions_.replying();
  return target ? chat::replySummary(&*target) : QString();
}

void ChatPaneModel::toggleInfo() {
  showInfo_ = !showInfo_;
  emit changed();
}

void ChatPaneModel::closeInfo() {
  // Unlike toggleInfo, this can be called repeatedly; changed is emitted only when the panel was
  // really open.
  if (!showInfo_) return;
  showInfo_ = false;
  emit changed();
}

// Shared by tapped quotes and the pinned bar. The false flag asks for centring, whereas the
// opening reveal passes true.
void ChatPaneModel::jumpTo(const QString& id) {
  const int row = messages_.rowOf(id);
  if (row < 0) return;
  messages_.highlight(id);
  emit jumpRequested(row, false);
}

void ChatPaneModel::nudge() {
  // Checked again here, because the method can be called without going through the button that
  // canNudge controls.
  if (canNudge()) startDetached(state_.nudgeFriend(account_, friend_), QStringLiteral("nudge"));
}

}  // namespace velaro::app
