/*
 * Turns one thread and its pending uploads into keyed rows, and keeps a bubble model for each
 * message row that was asked for one. State changes, paging, the divider and highlights all end in
 * refresh(), which builds the loaded window anew, hands it to applyRows and then brings the
 * bubbles in line through syncBubbles. The window is remembered by the id of its oldest message,
 * so it grows at the newest end as messages arrive.
 */
#include "screens/chat/message_list_model.h"

#include <QVariantMap>
#include <algorithm>

#include "chat_actions/message_menu.h"
#include "chat_format/album_grouping.h"
#include "media/outbox_target.h"
#include "models/message_json.h"
#include "screens/chat/outbox_row_layout.h"
#include "screens/chat/phone_outbox_row.h"

namespace velaro::app {

// message, album and uploads are not compared; content stands for them. Whatever should make a row
// redraw has to show up in content or in one of the other fields here.
bool MessageRow::operator==(const MessageRow& other) const {
  return key == other.key && content == other.content && reactions == other.reactions && pinned == other.pinned &&
         divider == other.divider && highlighted == other.highlighted;
}

// The later initialisers read account_ and noticeId_, since the parameters are moved from by then.
// Both members must therefore stay declared above bubbleSource_ and outboxKey_.
MessageListModel::MessageListModel(AppState& state, Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus,
                                   AccountPtr account, ConversationPtr conversation, QString noticeId, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      clock_(clock),
      outbox_(outbox),
      account_(std::move(account)),
      thread_(conversation),
      noticeId_(std::move(noticeId)),
      menus_(menus),
      bubbleSource_(state_, account_, conversation, noticeId_, clock_, menus),
      outboxKey_(media::convKey(media::FriendTarget{.contact = conversation->peer, .noticeId = noticeId_}, *account_)),
      subscription_(state_, [this] { refresh(); }) {
  refresh();
}

// noticeId_ stays empty here, so shownMessages keeps the messages whose notice() is empty.
MessageListModel::MessageListModel(AppState& state, Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus,
                                   AccountPtr account, std::shared_ptr<const models::Thread> thread, QString outboxKey,
                                   ConversationBubbles::ThreadLook look, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      clock_(clock),
      outbox_(outbox),
      account_(std::move(account)),
      thread_(std::move(thread)),
      menus_(menus),
      bubbleSource_(state_, account_, std::move(look), clock_, menus),
      outboxKey_(std::move(outboxKey)),
      subscription_(state_, [this] { refresh(); }) {
  refresh();
}

MessageListModel::~MessageListModel() = default;

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  // isValid already rules out a negative row, so only the upper end is checked.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MessageRow& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.key;
    case KindRole: return row.uploads.isEmpty() ? QStringLiteral("message") : QStringLiteral("outbox");
    case OutboxRole: return row.uploads.isEmpty() ? QVariantMap() : outboxRowMap(outboxRowLayout(row.uploads));
    case PhoneOutboxRole: return row.uploads.isEmpty() ? QVariantMap() : phoneOutboxMap(phoneOutboxLayout(row.uploads));
    case DividerRole: return row.divider;
    case HighlightedRole: return row.highlighted;
    case BubbleRole: return QVariant::fromValue(static_cast<QObject*>(bubbleAt(index.row())));
    default: return {};
  }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
  return {{IdRole, "messageId"},     {KindRole, "kind"},       {OutboxRole, "outbox"},
          {DividerRole, "divider"},  {HighlightedRole, "highlighted"}, {BubbleRole, "bubble"},
          {PhoneOutboxRole, "phoneOutbox"}};
}

// Both numbers count messages, not rows: an album of five adds five to each, an upload nothing.
bool MessageListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && loadedMessages_ < shownCount_;
}

void MessageListModel::fetchMore(const QModelIndex& parent) {
  // The page is counted in messages too, so 60 more can give fewer new rows once albums are
  // folded.
  if (canFetchMore(parent)) refresh(kPage);
}

// The pointers aim into the thread's loaded list. Reading older history may change that list, so
// take them anew after it.
QList<const models::Message*> MessageListModel::shownMessages() const {
  QList<const models::Message*> shown;
  const QList<models::Message>& messages = thread_->loaded();
  shown.reserve(messages.size());
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (it->notice() == noticeId_) shown.append(&*it);
  }
  return shown;
}

MessageRow MessageListModel::rowOf(const models::Message& message) const {
  MessageRow row{.key = message.id(), .message = state_.revealed(message)};
  // Taken from the revealed message, so that opening a sealed one changes its row.
  row.content = models::messageToJson(row.message).dump();
  // A kept text's line changes as it waits, is refused and goes.
  if (const std::optional<UnsentText> kept = state_.pendingText(*account_, message.id()))
    row.content += "\nunsent " + kept->refusal.toStdString();
  row.reactions = thread_->reactionsOf(message.id());
  row.pinned = thread_->isPinned(message.id());
  // An unset anchor equals no id, so then no row gets the divider.
  row.divider = dividerAnchor_ == message.id();
  row.highlighted = !highlightedId_.isEmpty() && highlightedId_ == message.id();
  return row;
}

// Key, reactions and pin come from the oldest message alone, while the divider and the tint apply
// when any member matches.
MessageRow MessageListModel::albumRowOf(const QList<models::Message>& album) const {
  MessageRow row = rowOf(album.first());
  for (const models::Message& message : album) {
    row.album.append(state_.revealed(message));
    // The first member's text is already there from rowOf, so it is skipped, told by its address.
    if (&message != &album.first()) row.content += "\n" + models::messageToJson(row.album.last()).dump();
    row.divider = row.divider || dividerAnchor_ == message.id();
    row.highlighted = row.highlighted || (!highlightedId_.isEmpty() && highlightedId_ == message.id());
  }
  return row;
}

BubbleInput MessageListModel::inputOf(const MessageRow& row) const {
  return bubbleSource_.input(row.message, row.album);
}

void MessageListModel::markQuotes(QList<MessageRow>& rows, const QList<const models::Message*>& shown) {
  const bool quotes = std::ranges::any_of(rows, [](const MessageRow& row) { return !row.message.reply().isEmpty(); });
  if (!quotes) return;
  // Looks through all loaded messages of the thread, not just the window, so a quote reaching
  // above the oldest row is still found.
  QHash<QString, const models::Message*> byId;
  byId.reserve(shown.size());
  for (const models::Message* message : shown) byId.insert(message->id(), message);
  for (MessageRow& row : rows) {
    if (row.message.reply().isEmpty()) continue;
    // A row changes with the message it quotes: an edit, a recall or its deletion.
    const models::Message* quoted = byId.value(row.message.reply());
    // A quoted message that is not loaded also reads as gone; once older history brings it in, the
    // text differs and the row is shown anew.
    row.content += quoted ? "\nquote " + models::messageToJson(*quoted).dump() : std::string("\nquote gone");
  }
}

// The key follows the group's first upload, so a group that loses that item counts as another row,
// while other changes only alter its content.
QList<MessageRow> MessageListModel::pendingUploadRows() const {
  const QList<chat::OutboxRow> grouped = chat::groupOutbox(outbox_.itemsFor(outboxKey_));
  QList<MessageRow> rows;
  for (auto it = grouped.crbegin(); it != grouped.crend(); ++it) {
    rows.append(MessageRow{
        .key = QStringLiteral("outbox-") + it->first().id, .uploads = *it, .content = outboxRowContent(*it)});
  }
  return rows;
}

void MessageListModel::refresh(qsizetype extra) {
  QList<const models::Message*> shown = shownMessages();
  // Also used when the thread was empty until now, since loadedMessages_ is still 0 then.
  qsizetype count = kFirstScreen;
  if (loadedMessages_ > 0) {
    // Keep everything down to the oldest message loaded so far.
    count = loadedMessages_;
    // With 40 loaded and 2 new arrivals the oldest sits at index 41, so count becomes 42 and no
    // row falls off the end. If that message is gone, the former count stands.
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown[i]->id() == oldestLoaded_) {
        count = i + 1;
        break;
      }
    }
  }
  count += extra;
  // Older history is read only as far back as the rows reach.
  while (shown.size() < count && thread_->hasOlder()) {
    // What is read may include messages with another notice id, which shownMessages drops, so one
    // read may not fill the gap and the loop asks again.
    thread_->readOlder(count - shown.size());
    shown = shownMessages();
  }
  count = std::min(count, shown.size());
  QList<models::Message> window;
  window.reserve(count);
  for (qsizetype i = 0; i < count; ++i) window.append(*shown[i]);
  QList<MessageRow> next = pendingUploadRows();
  // Taken before the messages are appended: uploads fill rows 0 to uploads - 1, and rowOf(id)
  // starts its search after them.
  const qsizetype uploads = next.size();
  for (const ChatItem& item : groupAlbums(window)) {
    next.append(item.album ? albumRowOf(item.messages) : rowOf(item.messages.first()));
  }
  // Must come before applyRows, as it adds to the content by which rows are compared.
  markQuotes(next, shown);
  uploadRows_ = uploads;
  loadedMessages_ = count;
  oldestLoaded_ = count > 0 ? shown[count - 1]->id() : QString();
  applyRows(rows_, std::move(next));
  // Reads rows_, so it has to follow applyRows.
  syncBubbles();
  if (playback_) {
    QList<std::optional<MediaInfo>> onScreen;
    for (const MessageRow& row : rows_) {
      onScreen.append(row.message.media());
      for (const models::Message& member : row.album) onScreen.append(member.media());
    }
    playback_->keepOnly(onScreen);
  }
  // Older history still unread counts whole.
  const qsizetype total = shown.size() + thread_->messageCount() - thread_->loaded().size();
  // With 100 messages loaded, 30 of them of this thread, and 250 in all, the total is 30 + 250 -
  // 100 = 180. It falls as reading back turns up messages with other notice ids.
  if (shownCount_ != total) {
    shownCount_ = total;
    emit totalChanged();
  }
}

void MessageListModel::setVoice(voice::VoicePlayback* playback, voice::VoicePlayback::Load loadClip) {
  // Kept here as well because refresh() tells the playback which media are still loaded. It is not
  // owned and must stay valid as long as the list can refresh.
  playback_ = playback;
  bubbleSource_.setVoice(playback, std::move(loadClip));
}

void MessageListModel::setDividerAnchor(std::optional<QString> id) {
  if (id == dividerAnchor_) return;
  dividerAnchor_ = std::move(id);
  refresh();
}

int MessageListModel::rowOf(const QString& id) {
  // Older history is read back to the message first.
  if (!thread_->find(id)) return -1;
  // Listed after find(), which may have read more messages in.
  const QList<const models::Message*> shown = shownMessages();
  const auto at = std::ranges::find_if(shown, [&](const models::Message* message) { return message->id() == id; });
  if (at == shown.end()) return -1;
  const qsizetype position = at - shown.begin();
  // With 40 loaded and the message at position 99, this asks for 60 more, which makes it the
  // oldest of a window of 100.
  if (position >= loadedMessages_) refresh(position + 1 - loadedMessages_);
  for (qsizetype row = uploadRows_; row < rows_.size(); ++row) {
    const MessageRow& shownRow = rows_[row];
    if (shownRow.key == id) return static_cast<int>(row);
    // An album's key is its oldest message's id, so the other members are found only here.
    if (std::ranges::any_of(shownRow.album, [&](const models::Message& member) { return member.id() == id; })) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

// The id is set before refresh() because the rows take their highlighted flag from it; the
// callback clears it and refreshes again to remove the tint.
void MessageListModel::highlight(const QString& id) {
  highlightedId_ = id;
  emit highlightChanged();
  refresh();
  highlightTimer_ = clock_.startTimer(kHighlightMs, [this] {
    highlightedId_.clear();
    emit highlightChanged();
    refresh();
  });
}

void MessageListModel::jumpTo(const QString& id) {
  // Comes first because it may load the row that highlight() then tints. For an id not found, an
  // earlier highlight is left as it is.
  const int row = rowOf(id);
  if (row < 0) return;
  highlight(id);
  emit scrollRequested(row, false);
}

void MessageListModel::revealLater(const QString& id) {
  // The row is looked up when the timer fires, not now, because rows may have shifted by then.
  reveal_ = clock_.startTimer(0, [this, id] {
    const int row = rowOf(id);
    if (row >= 0) emit scrollRequested(row, true);
  });
}

// Const because data() calls it, yet it fills the mutable bubbles_. Upload rows and rows out of
// range give null.
MessageBubbleModel* MessageListModel::bubbleAt(int row) const {
  if (row < 0 || row >= rows_.size() || !rows_[row].uploads.isEmpty()) return nullptr;
  const MessageRow& shown = rows_[row];
  auto found = bubbles_.find(shown.key);
  if (found == bubbles_.end()) {
    Bubble bubble{.model = ListedBubble(new MessageBubbleModel(inputOf(shown), clock_, menus_)),
                  .content = shown.content,
                  .reactions = shown.reactions};
    // Runs before the bubble is handed out, so its owner is listening by the time the view has it.
    // The set-up must not ask for this same row's bubble, which is not in the map yet.
    if (bubbleSetUp_) bubbleSetUp_(*bubble.model);
    found = bubbles_.emplace(shown.key, std::move(bubble)).first;
  }
  return found->second.model.get();
}

void MessageListModel::syncBubbles() {
  if (bubbles_.empty()) return;
  // An index by key spares a search through all rows for each bubble.
  QHash<QString, qsizetype> rowOfKey;
  for (qsizetype i = 0; i < rows_.size(); ++i) rowOfKey.insert(rows_[i].key, i);
  for (auto it = bubbles_.begin(); it != bubbles_.end();) {
    const auto row = rowOfKey.constFind(it->first);
    if (row == rowOfKey.constEnd()) {
      // erase returns the next entry, which is why the loop advances by hand.
      it = bubbles_.erase(it);
      continue;
    }
    const MessageRow& shown = rows_[*row];
    // Reactions and the quote are read by the bubble itself; a refresh
    // brings them too.
    if (it->second.content != shown.content || it->second.reactions != shown.reactions) {
      // Updates the same object, so pointers the view got through BubbleRole stay valid. Pin,
      // divider and tint are not compared, so a change of those alone leaves the bubble untouched.
      it->second.model->update(inputOf(shown));
      it->second.content = shown.content;
      it->second.reactions = shown.reactions;
    }
    ++it;
  }
}

QVariantList MessageListModel::outboxMenu(int row) const {
  if (row < 0 || row >= rows_.size()) return {};
  return outboxMenuMaps(rows_[row].uploads);
}

void MessageListModel::chooseOutboxMenu(int row, int entry) {
  if (row < 0 || row >= rows_.size()) return;
  // Copied: each call may change the rows.
  const chat::OutboxRow uploads = rows_[row].uploads;
  runOutboxMenu(outbox_, uploads, entry);
}

void MessageListModel::tapOutboxTile(int row, int tile, qreal x, qreal y) {
  // The sheet is shown through the menu host, so without one a tap does nothing.
  if (!menus_ || row < 0 || row >= rows_.size()) return;
  askPhoneOutboxTile(this, *menus_, outbox_, rows_[row].uploads, tile, QPointF(x, y));
}

}  // namespace velaro::app

#include "moc_message_list_model.cpp"
