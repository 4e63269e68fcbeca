/*
 * Drives the pane of one broadcast: it merges multi-send records, messages of the recipients'
 * notice threads and pending uploads into one list of bubbles, and feeds a composer that sends
 * through the broadcast's actions. Each state notification runs rebuild, which refreshes the
 * broadcast, refills the items_ lookup and hands new rows to the message list. Bubble signals
 * carry a row key back, which is looked up in items_ when the user acts, so a key whose item has
 * gone does nothing. Records are handled here, while thread messages go to the recipient's own
 * ChatActions.
 */
#include "screens/broadcast/broadcast_pane_model.h"

#include <QPointer>
#include <algorithm>

#include "chat/open_link.h"
#include "chat_actions/message_menu.h"
#include "forwarding/forward_hooks.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/broadcast/multi_send_lines.h"
#include "screens/bubble/conversation_bubbles.h"
#include "screens/chat/broadcast_lines.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/chat/pane_parts.h"
#include "screens/chat/store_banner.h"

namespace velaro::app {
namespace {

QString unknownUser() { return t(QStringLiteral("未知用户")); }

// An answer that burns after reading or is PIN-sealed is read in the 1:1 chat only.
bool readInChatOnly(const models::Message& message) {
  // One of the four is enough. A message that has already burned counts even if its remaining TTL
  // reads zero, and a PIN hint counts without the sealed flag.
  return message.burnTtl() > 0 || message.burned() || message.sealed() || !message.pinHint().isEmpty();
}

// The id stays the same, so the row key, reactions and favourite lookup still match the real
// message. Text and media are not copied, so neither reaches the bubble or the clipboard through
// the placeholder.
models::Message chatOnlyNote(const models::Message& message) {
  return models::Message(models::Message::Fields{.id = message.id(),
                                                 .at = message.at(),
                                                 .text = t(QStringLiteral("这条消息请到单聊里查看")),
                                                 .notice = message.notice()});
}

// What a thread's message shows as in the broadcast: an answer read in the
// chat only is its placeholder, which is what copying and favouring take.
models::Message shownOf(const models::Message& message) {
  return !message.out() && readInChatOnly(message) ? chatOnlyNote(message) : message;
}

// An item holds either a record or a message; without a job the message is dereferenced unchecked,
// so it must be set. This key names the row in items_ and in the bubble callbacks.
QString keyOf(const BroadcastItem& item) { return item.job ? item.job->id : item.message->id(); }

MessageAction menuEntry(const char16_t* id, const char* icon, const char* label) {
  return {QString::fromUtf16(id), QString::fromUtf8(icon), t(QString::fromUtf8(label)), false};
}

// Of the menu a notice thread would offer, what a broadcast keeps: no
// editing, recalling, pinning or deleting one by one.
QList<MessageAction> keptEntries(const MessageOptions& options) {
  // A list of what is allowed, not of what is barred: an action added to the shared menu stays out
  // of broadcasts until its id is entered here. The order is that of the incoming options.
  static const QStringList kept{QStringLiteral("copy"), QStringLiteral("forward"), QStringLiteral("favorite"),
                                QStringLiteral("unfavorite")};
  QList<MessageAction> actions;
  for (const MessageAction& action : options.actions) {
    if (kept.contains(action.id)) actions.append(action);
  }
  return actions;
}

// The detail model's close callback leads to closePanel, which resets detail_. Deleting at once
// would destroy the model while its own call is still on the stack, so deletion waits for the
// event loop.
void deleteLaterDetail(MultiSendDetailListModel* detail) { detail->deleteLater(); }

}  // namespace

// The broadcast is moved into actions_, so everything after that reads it back through
// actions_.broadcast() and not from the parameter.
BroadcastPaneModel::BroadcastPaneModel(ChatPaneServices services, AccountPtr account, models::Broadcast broadcast,
                                       std::function<void()> closePane, QObject* parent)
    : QObject(parent),
      state_(services.pane.state),
      clock_(services.pane.clock),
      ui_(services.pane.ui),
      clipboard_(services.pane.clipboard),
      browser_(services.pane.browser),
      menus_(services.pane.menus),
      account_(std::move(account)),
      voice_(clock_, services.pane.channels),
      actions_({.state = state_, .ui = ui_, .sheets = services.pane.sheets, .calls = services.calls},
               services.pane.outbox, account_, std::move(broadcast)),
      messages_(clock_, services.pane.outbox, services.pane.menus),
      members_(state_, account_, actions_.broadcast()),
      detail_(nullptr, deleteLaterDetail),
      closePane_(std::move(closePane)),
      subscription_(state_, [this] { rebuild(); }) {
  followLanguage(this, &BroadcastPaneModel::textsChanged);
  const media::SaveTargetPicker pickSaveTarget = services.pane.saveTargetPicker();
  auto access = mediaAccessOf(state_, account_);
  access->ui = &ui_;
  access->pickSaveTarget = pickSaveTarget;
  access->fileViewers = services.pane.fileViewers;
  media_ = std::move(access);
  actions_.forward = [this](const models::Message& message) { forwardHooks().open(this, account_, message); };
  actions_.viewer = services.pane.viewer;
  // Has to be set before the composer is built: sends() calls actions_.general(), which may make
  // the first member's actions, and the hook runs only as they are made.
  actions_.memberSetUp = [this, pane = services.pane, pickSaveTarget](ChatActions& member) {
    givePaneHooks(member, pane, this, account_, pickSaveTarget);
  };
  actions_.closeAfterDelete = [this] {
    if (closePane_) closePane_();
  };
  composer_ = std::make_unique<ComposerModel>(sends(), looks(), services.pane.sheets, services.pane.ui,
                                              ComposerModel::fontMeasure());
  voice_.setUpComposer(*composer_, services.pane, account_, broadcastDraftKey(actions_.broadcast().id), dropArea_);
  offerPlaces(*composer_, services.pane, actions_);
  connect(&actions_, &BroadcastChatActions::replyChanged, this, [this] {
    // The hint depends on the reply target, so the composer refreshes both when a reply starts and
    // when it ends. Focus moves only when a target is set; cancelling leaves it where it is.
    composer_->refresh();
    // The private reply is typed next.
    if (actions_.replyTarget()) emit composer_->focusRequested();
    emit changed();
  });
  // Installed ahead of the first rebuild so that the bubbles for the initial rows get their
  // listeners as well.
  messages_.setBubbleSetUp([this](MessageBubbleModel& bubble, const QString& key) { listenTo(bubble, key); });
  rebuild();
}

// The body runs before any member is destroyed, so the voice part shuts down while the composer
// and the actions still exist.
BroadcastPaneModel::~BroadcastPaneModel() { voice_.dispose(); }

ComposerSends BroadcastPaneModel::sends() {
  // Stickers, the link history and file checks do not depend on the receiver.
  ComposerSends sends = ComposerModel::sendsOf(actions_.general());
  // From here the senders that deliver something are replaced, since those taken from general()
  // would reach the first recipient alone.
  BroadcastChatActions* host = &actions_;
  sends.text = [host](QString text, bool pin) { return host->sendText(std::move(text), {.pin = pin}); };
  sends.link = [host](chat::LinkCompose link, bool pin) { return host->sendLink(std::move(link), pin); };
  sends.files = [host](QList<media::PickedMedia> files, bool pin) { return host->sendFiles(std::move(files), pin); };
  // The composer passes the name before the MIME type, sendFile takes them the other way round.
  // Both are QString, so a mix-up would compile.
  sends.file = [host](QByteArray bytes, QString name, QString mime, qint64 durationMs, bool pin) {
    return host->sendFile(std::move(bytes), std::move(mime), std::move(name), {.durationMs = durationMs, .pin = pin});
  };
  sends.sticker = [host](QByteArray bytes, QString mime) { return host->sendSticker(std::move(bytes), std::move(mime)); };
  sends.contacts = [host](bool pin) { return host->shareContacts(pin); };
  sends.favorite = [host] { return host->sendFavorite(); };
  // Emptied on purpose, as the copied ones belong to a single 1:1 thread; the composer is left
  // with no function to call for sealed messages, burn times or mentions.
  sends.sealed = {};
  sends.chooseBurnTime = {};
  sends.mention = {};
  return sends;
}

ComposerLooks BroadcastPaneModel::looks() {
  QPointer<BroadcastChatActions> host(&actions_);
  ComposerLooks looks;
  // Evaluated at each call, so it follows the reply target. The QPointer turns a call made after
  // the actions are gone into no hint.
  looks.hint = [host]() -> std::optional<QString> {
    if (!host) return std::nullopt;
    if (!host->replyTarget()) return t(QStringLiteral("消息会发给所有人"));
    return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), host->replyTarget()->displayName(unknownUser())}});
  };
  looks.canPinSend = [] { return true; };
  looks.title = broadcastTitle(*account_, actions_.broadcast());
  looks.maxItems = kMaxFiles;
  return looks;
}

// The refresh comes first because the existence check, the items and the pending uploads all
// depend on the current broadcast.
void BroadcastPaneModel::rebuild() {
  actions_.refresh();
  if (actions_.exists()) {
    // After the frame that shows the items, not inside the notification.
    markRead_ = clock_.startTimer(0, [this] {
      // Checked again because the broadcast may have been deleted between scheduling and firing.
      if (actions_.exists()) state_.markBroadcastRead(*account_, actions_.broadcast().id);
    });
  }
  const QList<BroadcastItem> items = AppState::broadcastItems(*account_, actions_.broadcast());
  items_.clear();
  QList<BubbleRow> rows;
  const QList<chat::OutboxRow> pending = actions_.pendingOutbox();
  // Both lists are walked from the back, uploads first: uploads U, V and items A, B give the rows
  // V, U, B, A.
  for (auto it = pending.crbegin(); it != pending.crend(); ++it) rows.append(uploadRow(*it));
  QList<std::optional<MediaInfo>> shownMedia;
  for (auto it = items.crbegin(); it != items.crend(); ++it) {
    const QString key = keyOf(*it);
    // Since the walk starts at the end, the last item with a given key wins and earlier ones are
    // dropped; rows and items_ thus keep unique keys.
    if (items_.contains(key)) continue;
    items_.emplace(key, *it);
    BubbleInput input = inputOf(*it);
    // Done before input is moved into the row. Recalled messages and the user's own burning or
    // sealed ones are left out here; an incoming one is already a placeholder without media.
    if (!input.message.recalled() && !readInChatOnly(input.message)) shownMedia.append(input.message.media());
    rows.append(bubbleRow(key, std::move(input)));
  }
  messages_.setRows(std::move(rows));
  voice_.playback().keepOnly(shownMedia);
  composer_->refresh();
  emit changed();
}

// Builds what one bubble needs. The shared part comes first, then a record returns early with its
// progress footer, while a thread message goes on to get its header or sender, favourite state and
// reactions.
BubbleInput BroadcastPaneModel::inputOf(const BroadcastItem& item) {
  BubbleInput input;
  input.playback = &voice_.playback();
  input.loadClip = [this](MediaInfo media) { return state_.openMedia(account_, std::move(media)); };
  input.mediaAccess = media_;
  input.mySid = account_->sid();
  input.linkMeta = &state_.periphery().previews;
  // Records take no reactions of the user's, only show the recipients'; the
  // threads' messages take them, through their chips too.
  input.handlers = {.openMedia = true, .openLink = true, .forward = true, .reactionChips = !item.job};
  if (item.job) {
    const models::MultiSend& job = *item.job;
    input.message = multiSendMessage(job);
    input.footer = job.running ? multiSendSendingText() : multiSendProgress(job);
    // Failures raise the alert once the job has ended: with 2 failed while still running, the
    // footer shows the sending text and no alert.
    input.footerAlert = !job.running && job.count(models::MultiSendStatus::failed) > 0;
    if (!job.recalled) input.reactions = noticeReactions(*account_, job);
    return input;
  }
  const FriendPtr& contact = item.contact;
  const models::Message& message = *item.message;
  const QString name = contact->displayName(unknownUser());
  // The user's own message names its recipient in a header; an answer names its author as sender
  // and may be swapped for the placeholder.
  if (message.out()) {
    input.message = message;
    input.header = t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), name}});
  } else {
    input.message = shownOf(message);
    input.sender = name;
    input.senderSid = contact->sid;
  }
  input.favorited = actions_.member(contact).isFavorited({message});
  // Reactions are kept per conversation, so the one whose peer is this contact is searched for.
  // Conversations without a peer are skipped, and with no match the reactions stay empty.
  for (const ConversationPtr& conversation : account_->conversations) {
    if (conversation->peer && conversation->peer->sid == contact->sid)
      input.reactions = conversation->reactionsOf(message.id());
  }
  return input;
}

// The handlers capture the key and not the item, because rebuild clears items_ and an item held
// here would go stale. Having the pane as context object ends the connections with it.
void BroadcastPaneModel::listenTo(MessageBubbleModel& bubble, const QString& key) {
  connect(&bubble, &MessageBubbleModel::menuRequested, this,
          [this, key](qreal x, qreal y, bool withReactions, QRectF anchor) {
            startDetached(openMenu(key, QPointF(x, y), withReactions, anchor), QStringLiteral("broadcast menu"));
          });
  connect(&bubble, &MessageBubbleModel::actionChosen, this, [this, key](const QString& chosen) {
    runMenuKey(key, chosen);
  });
  connect(&bubble, &MessageBubbleModel::footerTapped, this, [this, key] { openRecord(key); });
  connect(&bubble, &MessageBubbleModel::forwardRequested, this, [this, key] { runMenuKey(key, QStringLiteral("forward")); });
  connect(&bubble, &MessageBubbleModel::openMediaRequested, this, [this, key] {
    startDetached(actions_.openMedia(key), QStringLiteral("open media"));
  });
  // Reads the bubble's input at the time of the click, so a later update of the text is followed.
  // The pointer is valid there because the bubble itself is emitting.
  MessageBubbleModel* source = &bubble;
  connect(&bubble, &MessageBubbleModel::openLinkRequested, this, [this, source] {
    chat::LinkOpening opening{.address = source->input().message.text().trimmed()};
    startDetached(chat::openLink(ui_, browser_, this, std::move(opening)), QStringLiteral("open link"));
  });
  connect(&bubble, &MessageBubbleModel::openAddressRequested, this, [this](const QString& address) {
    startDetached(chat::openLink(ui_, browser_, this, {.address = address}), QStringLiteral("open link"));
  });
}

// The parameters are taken by value so that they live in the coroutine frame while the menu is
// open. The pane may be closed in that time, hence the QPointer; runMenuKey then looks the key up
// afresh.
QCoro::Task<void> BroadcastPaneModel::openMenu(QString key, QPointF at, bool withReactions, QRectF anchor) {
  MessageOptions options = menuOf(key);
  // An unknown key yields empty options from menuOf and ends here, as does a pane without a menu
  // host.
  if (!menus_ || options.actions.isEmpty()) co_return;
  options.anchor = anchor;
  QPointer<BroadcastPaneModel> self(this);
  std::optional<QString> chosen;
  if (withReactions) {
    chosen = co_await menus_->messageMenu(at, std::move(options));
  } else {
    chosen = co_await menus_->actionMenu(at, std::move(options.actions));
  }
  if (self && chosen) runMenuKey(key, *chosen);
}

// Also serves as the check in runMenuKey of whether a thread action is still on offer, so a change
// here alters what may run as well as what is shown.
MessageOptions BroadcastPaneModel::menuOf(const QString& rowKey) {
  const auto found = items_.find(rowKey);
  if (found == items_.end()) return {};
  const BroadcastItem& item = found->second;
  MenuFacts facts{.chat = MenuFacts::Chat::notice, .now = models::timeFromMilliseconds(clock_.nowMs())};
  if (item.job) {
    // A record is no message of any one thread: it takes no reaction, and is
    // a favourite of the broadcast.
    facts.favorited = actions_.isRecordFavorited(*item.job);
    MessageOptions options{.actions = keptEntries(messageOptions(multiSendMessage(*item.job), facts))};
    options.actions.append(menuEntry(u"detail", "ℹ", "发送详情"));
    return options;
  }
  const models::Message& message = *item.message;
  for (const ConversationPtr& conversation : account_->conversations) {
    if (!conversation->peer || conversation->peer->sid != item.contact->sid) continue;
    // Collects the reactions whose list of SIDs includes the user's own, so the menu can tell
    // which are already given.
    for (const auto& [reaction, sids] : conversation->reactionsOf(message.id())) {
      if (sids.contains(account_->sid())) facts.mine.insert(reaction);
    }
  }
  facts.favorited = actions_.member(item.contact).isFavorited({message});
  // The reactions go to the message itself; copying and favouring to what
  // shows, and only a message that may leave the chat is forwarded.
  const MessageOptions base = messageOptions(message, facts);
  MessageOptions options{.actions = keptEntries(messageOptions(shownOf(message), facts)),
                         .reactions = base.reactions,
                         .mine = facts.mine};
  // Asked of the real message: the menu entries may have been built from the placeholder, whose
  // own answer says nothing about the original.
  if (!message.canForward()) options.actions.removeIf([](const MessageAction& action) { return action.id == u"forward"; });
  if (!message.out()) {
    // Prepended in reverse, so an answer's menu reads reply, chat, then the kept entries. The
    // user's own messages get neither.
    options.actions.prepend(menuEntry(u"chat", "💬", "私聊"));
    options.actions.prepend(menuEntry(u"reply", "↩", "回复"));
  }
  return options;
}

void BroadcastPaneModel::runMenuKey(const QString& rowKey, const QString& key) {
  const auto found = items_.find(rowKey);
  if (found == items_.end()) return;
  // A copy, because an action below can change the state, and the rebuild that follows clears
  // items_ and would leave a reference dangling.
  const BroadcastItem item = found->second;
  // No single thread owns a record, so its actions run here against the broadcast, and keys not
  // listed do nothing.
  if (item.job) {
    const models::Message message = multiSendMessage(*item.job);
    if (key == u"copy") {
      clipboard_.setText(message.text());
    } else if (key == u"forward") {
      if (message.canForward()) actions_.forward(message);
    } else if (key == u"detail") {
      openRecord(item.job->id);
    } else if (key == u"favorite") {
      startDetached(actions_.favoriteRecord(*item.job), QStringLiteral("favorite record"));
    } else if (key == u"unfavorite") {
      startDetached(actions_.unfavoriteRecord(*item.job), QStringLiteral("unfavorite record"));
    }
    return;
  }
  if (key == u"reply") {
    actions_.replyTo(item.contact);
  } else if (key == u"chat") {
    // The menu is computed anew before acting: the message may have changed while the menu was
    // open, and the bubble's forward button and reaction chips arrive here without a menu. A
    // reaction key carries a prefix before the reaction, so it is matched by prefix and needs
    // reactions on offer.
    chatPageHooks().showChatPage(account_, item.contact, QString());
  } else if (const MessageOptions options = menuOf(rowKey);
             options.has(key) || (key.startsWith(QString::fromUtf16(kReactPrefix)) && !options.reactions.isEmpty())) {
    const bool reaction = key.startsWith(QString::fromUtf16(kReactPrefix));
    // A reaction goes to the real message; other actions get what is shown, so copying a burning
    // answer copies the placeholder text.
    startDetached(actions_.member(item.contact).runMessageAction(reaction ? *item.message : shownOf(*item.message), key),
                  QStringLiteral("message action"));
  }
}

QString BroadcastPaneModel::title() const { return broadcastTitle(*account_, actions_.broadcast()); }

QString BroadcastPaneModel::tag() const { return t(QStringLiteral("通知")); }

QString BroadcastPaneModel::subtitle() const {
  return t(QStringLiteral("{p0} 人 · 通知"), {{QStringLiteral("p0"), QString::number(actions_.broadcast().sids.size())}});
}

QString BroadcastPaneModel::storeBanner() const { return velaro::app::storeBanner(state_); }

QString BroadcastPaneModel::explanation() {
  return t(QStringLiteral("每人单独加密发送，对方在单独的通知会话里收到，看不到还发给了谁"));
}

QString BroadcastPaneModel::replyText() const {
  const FriendPtr& target = actions_.replyTarget();
  if (!target) return {};
  return t(QStringLiteral("回复 {p0}（只有 TA 能看到）"), {{QStringLiteral("p0"), target->displayName(unknownUser())}});
}

QString BroadcastPaneModel::panel() const {
  switch (panel_) {
    case Panel::members: return QStringLiteral("members");
    case Panel::detail: return QStringLiteral("detail");
    case Panel::none: break;
  }
  return {};
}

QString BroadcastPaneModel::infoTooltip() const {
  return panel_ == Panel::none ? t(QStringLiteral("信息")) : t(QStringLiteral("关闭"));
}

// Acts as a close button for whichever panel is open: from the record detail it goes to no panel,
// not back to the members.
void BroadcastPaneModel::toggleInfo() {
  if (panel_ == Panel::none) {
    panel_ = Panel::members;
    emit changed();
    return;
  }
  closePanel();
}

void BroadcastPaneModel::closePanel() {
  // Returning early keeps a repeated close from emitting changed again.
  if (panel_ == Panel::none) return;
  panel_ = Panel::none;
  detail_.reset();
  emit changed();
}

// Shows one record's sending detail. An id that names no record ends at the lookup, and if
// showRecord_ is set it takes over and the pane's own panel stays as it was.
void BroadcastPaneModel::openRecord(const QString& recordId) {
  const models::MultiSend* record = findMultiSend(*account_, recordId);
  if (!record) return;
  if (showRecord_) {
    showRecord_(recordId);
    return;
  }
  MultiSendDetailListModel::Services services{.state = state_, .ui = ui_, .clock = clock_};
  QPointer<BroadcastPaneModel> self(this);
  // Resetting hands a previous detail model to deleteLater. As such a model can outlive the pane
  // until the event loop runs, its close callback holds a QPointer and not a bare this.
  detail_.reset(new MultiSendDetailListModel(services, account_, *record, [self] {
    if (self) self->closePanel();
  }));
  panel_ = Panel::detail;
  emit changed();
}

void BroadcastPaneModel::deleteBroadcast() {
  if (deleteEnabled()) startDetached(actions_.deleteBroadcast(), QStringLiteral("delete broadcast"));
}

}  // namespace velaro::app

#include "moc_broadcast_pane_model.cpp"
