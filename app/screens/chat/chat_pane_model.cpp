/*
 * Drives one open conversation, either the private chat with a friend or a single notice thread
 * when noticeId_ is set. The constructor wires the message list, composer, voice, links and
 * actions together, opens the chat in the state and fills the pins and the burn guard. From then
 * on each state notification runs onStateChanged(), which recomputes what the pane derives and
 * emits changed() so that the getters are read again. Taps on bubbles come in through listenTo()
 * and go out to the actions or the state.
 */
#include "screens/chat/chat_pane_model.h"

#include <QPointer>
#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "chat/chat_links.h"
#include "chat/message_summaries.h"
#include "chat/message_tests.h"
#include "chat/open_link.h"
#include "chat/unread_divider.h"
#include "forwarding/forward_targets.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "runtime/detached.h"
#include "screens/chat/pane_parts.h"
#include "screens/chat/store_banner.h"

namespace velaro::app {
namespace {

QString unknownUser() { return t(QStringLiteral("未知用户")); }

}  // namespace

ChatPaneModel::ChatPaneModel(ChatPaneServices services, AccountPtr account, FriendPtr contact, QString noticeId,
                             QObject* parent)
    : QObject(parent),
      state_(services.pane.state),
      clock_(services.pane.clock),
      account_(std::move(account)),
      friend_(std::move(contact)),
      noticeId_(std::move(noticeId)),
      conversation_(state_.conversationWith(account_, friend_)),
      voice_(clock_, services.pane.channels),
      actions_({.state = state_, .ui = services.pane.ui, .sheets = services.pane.sheets, .calls = services.calls},
               account_, friend_, noticeId_),
      composer_(ComposerModel::forChat(actions_, services.pane.sheets, services.pane.ui)),
      messages_(state_, clock_, services.pane.outbox, services.pane.menus, account_, conversation_, noticeId_),
      openers_(paneOpeners(services.pane, account_,
                           [this](const models::Message& message) { return resolverFor(message); })),
      links_(services.pane.linkMeta, state_, services.pane.ui, services.pane.browser, clock_,
             {.messages = [this] { return threadMessages(); },
              .resolverFor = [this](const models::Message& message) { return resolverFor(message); },
              .forward = [this](const models::Message& message) { actions_.forward(message); },
              .account = account_,
              .thread = conversation_}),
      screen_(services.pane.screen),
      burnGuard_(services.pane.screen),
      liveState_(&state_),
      subscription_(state_, [this] { onStateChanged(); }) {
  followLanguage(this, &ChatPaneModel::textsChanged);
  const media::SaveTargetPicker pickSaveTarget = services.pane.saveTargetPicker();
  givePaneHooks(actions_, services.pane, this, account_, pickSaveTarget);
  setUpPaneList(messages_, services.pane, voice_, account_, pickSaveTarget);
  // The draft key takes the notice id as well as the friend's sid, since one friend can have a
  // private chat and several notice threads.
  voice_.setUpComposer(*composer_, services.pane, account_, chatDraftKey(friend_->sid, noticeId_), dropArea_);
  offerPlaces(*composer_, services.pane, actions_);
  // Connected after the list is built, so rows it already holds from its own constructor are not
  // logged as arrivals.
  connect(&messages_, &QAbstractItemModel::rowsInserted, this, &ChatPaneModel::logArrivals);
  connect(&actions_, &ChatActions::replyingChanged, this, &ChatPaneModel::changed);
  // The platform's answer to the protection an opened burn message asks for.
  if (screen_) connect(&screen_->changed(), &ChangeCounter::changed, this, &ChatPaneModel::changed);
  messages_.setBubbleSetUp([this](MessageBubbleModel& bubble) { listenTo(bubble); });
  state_.openChat(account_, friend_);
  qInfo().noquote() << "chat pane opened:" << friend_->sid << noticeId_;
  connectPins(this, pinned_, messages_, actions_, *conversation_);
  if (noticeId_.isEmpty()) {
    // Decided once: the divider stays while the pane lives, though more
    // messages are read and arrive. Notices are left out.
    firstUnread_ = chat::firstUnreadIn(*conversation_, conversation_->unread, [](const models::Message& message) {
      return !message.isNotice() && chat::countsAsUnread(message);
    });
    messages_.setDividerAnchor(firstUnread_);
  }
  // First fill of the pins and the burn guard; later ones come from onStateChanged() and need a
  // notification.
  updatePins();
  // Those that guard the screen are shown, so they were read.
  burnGuard_.update(conversation_->loaded(), noticeId_);
  // Only starts a timer, so the messages are marked read after the constructor has returned and
  // the divider has been placed.
  markReadLater();
  if (firstUnread_) messages_.revealLater(*firstUnread_);
}

// state_ is a plain reference and cannot tell whether the state still exists, so the destructor
// tests liveState_ instead. With the state gone, the conversation is not relocked and the guard
// only drops its hold on the screen.
ChatPaneModel::~ChatPaneModel() {
  voice_.dispose();
  if (liveState_) {
    liveState_->relock(*conversation_);
  } else {
    // The screen's protection went with the application.
    burnGuard_.forgetScreen();
  }
}

// Runs for a bubble through the set-up hook given to the list. The lambdas may keep the raw source
// pointer because the bubble is itself the sender: they run only while it emits, and the
// connections end with it or with this pane.
void ChatPaneModel::listenTo(MessageBubbleModel& bubble) {
  sendPaneTaps(bubble, actions_, messages_, state_, openers_, this);
  MessageBubbleModel* source = &bubble;
  connect(source, &MessageBubbleModel::personOpened, this, [this](const QString& sid) {
    // Only the friend's own sid opens the info panel here; for another person this handler does
    // nothing.
    if (sid == friend_->sid) openInfo();
  });
  connect(source, &MessageBubbleModel::avatarTapped, this, &ChatPaneModel::openInfo);
  connect(source, &MessageBubbleModel::actionChosen, this, [this, source](const QString& key) {
    // The input is read when the action is chosen, not when the bubble is connected, so the action
    // applies to what the bubble shows at that moment. An empty album means a single message.
    const BubbleInput& input = source->input();
    if (input.album.isEmpty()) {
      startDetached(actions_.runMessageAction(input.message, key), QStringLiteral("message action"));
    } else {
      startDetached(actions_.runAlbumAction(input.album, key), QStringLiteral("album action"));
    }
  });
  connect(source, &MessageBubbleModel::openBurnRequested, this, [this, source] {
    startDetached(state_.openBurn(account_, friend_, source->input().message), QStringLiteral("open burn message"));
  });
  connect(source, &MessageBubbleModel::callRequested, this, [this](bool video) { actions_.startCall(video); });
}

// Row 0 is the newest end of the list. An insert of rows 0 to 2 logs three lines, while a page of
// older history inserted at row 40 logs none.
void ChatPaneModel::logArrivals(const QModelIndex&, int first, int last) {
  // Rows below the loaded window's top are new messages, not older pages.
  if (first != 0) return;
  for (int row = first; row <= last; ++row) {
    const MessageRow& shown = messages_.rows()[row];
    // Rows that still carry uploads are skipped.
    if (!shown.uploads.isEmpty()) continue;
    qInfo().noquote() << "chat row inserted:" << shown.key << (shown.message.out() ? "out" : "in");
  }
}

// The pins and the guard are updated before changed() is emitted, because banners() reads
// burnGuard_.holding() when the view asks again; emitting first would show the previous state.
void ChatPaneModel::onStateChanged() {
  updatePins();
  burnGuard_.update(conversation_->loaded(), noticeId_);
  markReadLater();
  composer_->refresh();
  emit changed();
}

void ChatPaneModel::markReadLater() {
  // After the frame that shows the new messages, not inside the notification.
  markRead_ = clock_.startTimer(0, [this] {
    // The private chat marks the conversation itself read; a notice thread marks only its own
    // notice, leaving the rest of the conversation unread.
    if (noticeId_.isEmpty()) {
      state_.markRead(*conversation_);
    } else {
      state_.markNoticeRead(*conversation_, noticeId_);
    }
  });
}

// Rebuilds the whole list of pins. The conversation keeps the pins of all its threads together, so
// they are filtered by notice id; in the private chat noticeId_ is empty and only messages without
// a notice pass.
void ChatPaneModel::updatePins() {
  QList<PinnedEntry> entries;
  for (const models::Message& message : conversation_->pinned()) {
    if (message.notice() != noticeId_) continue;
    const models::PinMark* mark = conversation_->pins.find(message.id());
    // A pinned message may have no mark, or a mark without a name; both reach pinnedBy() as
    // nullopt.
    const QString by = mark ? mark->by : QString();
    const QString pinner = actions_.pinnedBy(by.isEmpty() ? std::nullopt : std::optional<QString>(by));
    entries.append({.id = message.id(), .text = chat::messageSummary(state_.revealed(message)), .pinnedBy = pinner, .canUnpin = true});
  }
  pinned_.setEntries(std::move(entries));
}

QString ChatPaneModel::title() const { return friend_->displayName(unknownUser()); }

QVariantMap ChatPaneModel::avatar() const { return avatarMap(chat::friendAvatar(*friend_)); }

QString ChatPaneModel::tag() const { return noticeId_.isEmpty() ? QString() : t(QStringLiteral("通知")); }

// Several banners can show at once, in the order they are appended. The two about the account
// exclude each other: when it is in use elsewhere, a "not_found" relay error is not mentioned.
QStringList ChatPaneModel::banners() const {
  QStringList banners;
  if (const QString store = storeBanner(state_); !store.isEmpty()) banners.append(store);
  // Without the peer's key, messages cannot be sent yet. Demo friends never exchange one, and
  // without a messenger no exchange is announced.
  if (!friend_->demo && state_.messenger() && !friend_->peerFkPub) {
    banners.append(t(QStringLiteral("正在和对方交换密钥，暂时不能发消息")));
  }
  if (account_->inUseElsewhere()) {
    banners.append(t(QStringLiteral("这个账号已在另一台设备上使用，本机收不到新消息")));
  } else if (account_->relayError() == QStringLiteral("not_found")) {
    banners.append(t(QStringLiteral("中继上已没有这个账号（可能已在别处删除），本机收不到新消息")));
  }
  if (friend_->relayMissing) banners.append(t(QStringLiteral("对方已不在此中继")));
  // Burning content on screen that the desktop cannot keep out of captures.
  if (burnGuard_.holding() && screen_ && screen_->refused()) {
    banners.append(t(QStringLiteral("这台电脑的桌面不能防止截屏，截屏和录屏不受限制")));
  }
  return banners;
}

bool ChatPaneModel::canCall() const { return state_.calls() && !friend_->demo && noticeId_.isEmpty(); }

bool ChatPaneModel::canNudge() const { return !friend_->demo && noticeId_.isEmpty(); }

QString ChatPaneModel::infoTooltip() const { return showInfo_ ? t(QStringLiteral("关闭")) : t(QStringLiteral("信息")); }

QString ChatPaneModel::localOnlyNotice() { return t(QStringLiteral("消息只保存在本机，换设备不会恢复")); }

QString ChatPaneModel::subtitle() const {
  const std::int64_t burnTtl = actions_.burnTtl();
  // A lifetime below 1 means burning is off: 0 gives an empty subtitle, 1 already gives the label.
  if (burnTtl < 1) return {};
  return t(QStringLiteral("阅后即焚（{p0}）"), {{QStringLiteral("p0"), chat::burnTtlLabel(burnTtl)}});
}

QString ChatPaneModel::replyTitle() const { return replyTitleOf(actions_); }

QString ChatPaneModel::replySummary() const { return replySummaryOf(actions_); }

QVariantMap ChatPaneModel::replyMedia() const { return replyMediaOf(actions_); }

// Copies the messages of this thread for the link list. hasLinks() makes the same notice test but
// stops at the first match.
QList<models::Message> ChatPaneModel::threadMessages() const {
  QList<models::Message> shown;
  for (const models::Message& message : conversation_->messages()) {
    if (message.notice() == noticeId_) shown.append(message);
  }
  return shown;
}

// With older history still to load this is true even if no link has been seen yet; only a fully
// loaded thread is scanned.
bool ChatPaneModel::hasLinks() const {
  // Read at every change: the thread is looked at in place, not copied.
  // Older history still unread may hold links; the list reads it all.
  return links_.available() &&
         (conversation_->hasOlder() || std::ranges::any_of(conversation_->loaded(), [this](const models::Message& message) {
            return message.notice() == noticeId_ && listsLink(message);
          }));
}

void ChatPaneModel::reloadLinks() { links_.reload(); }

void ChatPaneModel::chooseLink(const QString& value) { links_.choose(value, this); }

chat::LinkResolver ChatPaneModel::resolverFor(const models::Message& message) const {
  // The message is captured by value, so the resolver does not depend on the caller's reference,
  // but it still needs this pane alive. The link text passed in is ignored: the state works out
  // the link from the message.
  return [this, message](QString) { return state_.linkToOpen(account_, friend_, message); };
}

void ChatPaneModel::toggleInfo() {
  showInfo_ = !showInfo_;
  emit changed();
}

// Returns early when the panel is already open, so repeated taps on an avatar emit changed() once.
// closeInfo() does the same in reverse.
void ChatPaneModel::openInfo() {
  if (showInfo_) return;
  showInfo_ = true;
  emit changed();
}

void ChatPaneModel::closeInfo() {
  if (!showInfo_) return;
  showInfo_ = false;
  emit changed();
}

void ChatPaneModel::jumpTo(const QString& id) { messages_.jumpTo(id); }

void ChatPaneModel::nudge() {
  // Checked again at the call, so a nudge asked for in a notice thread or for a demo friend is
  // dropped.
  if (canNudge()) startDetached(state_.nudgeFriend(account_, friend_), QStringLiteral("nudge"));
}

}  // namespace velaro::app

#include "moc_chat_pane_model.cpp"
