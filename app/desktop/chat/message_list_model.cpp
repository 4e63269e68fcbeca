/*
 * Presents one thread of a conversation as list rows, newest first, with pending uploads ahead of
 * the messages. State and outbox changes, paging, the divider and the highlight all lead to
 * refresh(), which builds a complete new row list and hands it to applyRows() with the old one.
 * Only a window of the newest messages is loaded, and fetchMore() and rowOf() widen it.
 * uploadRows_ counts the leading upload rows, so rows_.size() - uploadRows_ is the number of
 * loaded messages.
 */
#include "desktop/chat/message_list_model.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

#include "chat/message_summaries.h"
#include "desktop/chat/outbox_row_layout.h"
#include "media/outbox_target.h"
#include "models/message_json.h"

namespace velaro::app {

// The message and the uploads are not compared themselves; content stands for both. A new field
// that affects the display must reach content or be compared here, else two rows that look
// different count as equal.
bool MessageRow::operator==(const MessageRow& other) const {
  return key == other.key && content == other.content && reactions == other.reactions && pinned == other.pinned &&
         divider == other.divider && highlighted == other.highlighted;
}

MessageListModel::MessageListModel(AppState& state, Clock& clock, PaneOutbox& outbox, AccountPtr account,
                                   ConversationPtr conversation, QString noticeId, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      clock_(clock),
      outbox_(outbox),
      account_(std::move(account)),
      conversation_(std::move(conversation)),
      noticeId_(std::move(noticeId)) {
  // Set before the first refresh(), which looks up the pending uploads by this key.
  outboxKey_ = media::convKey(media::FriendTarget{.contact = conversation_->peer, .noticeId = noticeId_}, *account_);
  listener_ = state_.addListener([this] { refresh(); });
  outboxListener_ = outbox_.addListener([this] { refresh(); });
  refresh();
}

MessageListModel::~MessageListModel() {
  // Both listeners capture this, so they must be gone before the model is.
  outbox_.removeListener(outboxListener_);
  state_.removeListener(listener_);
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MessageRow& row = rows_[index.row()];
  const models::Message& message = row.message;
  if (role == IdRole) return row.key;
  if (role == KindRole) return row.uploads.isEmpty() ? QStringLiteral("message") : QStringLiteral("outbox");
  if (role == OutboxRole) return row.uploads.isEmpty() ? QVariantMap() : outboxRowMap(outboxRowLayout(row.uploads));
  switch (role) {
    case OutRole: return message.out();
    case SystemRole: return message.system();
    // A recalled message shows a note in place of its text.
    case TextRole: return message.recalled() ? chat::recalledNote(message) : message.text();
    case TimeRole:
      return QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(message.at())).toString(QStringLiteral("HH:mm"));
    case RecalledRole: return message.recalled();
    case ReactionsRole: {
      QVariantList reactions;
      for (const auto& [value, sids] : row.reactions) {
        reactions.append(QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("count"), sids.size()}});
      }
      return reactions;
    }
    case PinnedRole: return row.pinned;
    case DividerRole: return row.divider;
    case HighlightedRole: return row.highlighted;
    default: return {};
  }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
  return {{IdRole, "messageId"},         {KindRole, "kind"},       {OutboxRole, "outbox"},
          {OutRole, "out"},              {SystemRole, "system"},
          {TextRole, "text"},            {TimeRole, "time"},       {RecalledRole, "recalled"},
          {ReactionsRole, "reactions"},  {PinnedRole, "pinned"},   {DividerRole, "divider"},
          {HighlightedRole, "highlighted"}};
}

bool MessageListModel::canFetchMore(const QModelIndex& parent) const {
  // Upload rows are left out of the count: 33 rows with 3 uploads are 30 messages, so a thread of
  // 31 still has one to fetch.
  return !parent.isValid() && rows_.size() - uploadRows_ < shownCount_;
}

void MessageListModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) refresh(kPage);
}

// Walks the stored list from its end and keeps the messages of this thread. The pointers lead into
// conversation_->messages, so the result must not be held across a change of that list.
QList<const models::Message*> MessageListModel::shownMessages() const {
  QList<const models::Message*> shown;
  const QList<models::Message>& messages = conversation_->messages;
  shown.reserve(messages.size());
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (it->notice() == noticeId_) shown.append(&*it);
  }
  return shown;
}

MessageRow MessageListModel::rowOf(const models::Message& message) const {
  MessageRow row{.key = message.id(), .message = state_.revealed(message)};
  // The content is taken from the revealed message, so a change in what is revealed also makes the
  // row differ. Reactions and pins come from the conversation instead and are compared on their
  // own.
  row.content = models::messageToJson(row.message).dump();
  row.reactions = conversation_->reactionsOf(message.id());
  row.pinned = conversation_->isPinned(message.id());
  row.divider = dividerAnchor_ == message.id();
  row.highlighted = !highlightedId_.isEmpty() && highlightedId_ == message.id();
  return row;
}

QList<MessageRow> MessageListModel::pendingUploadRows() const {
  const QList<chat::OutboxRow> grouped = chat::groupOutbox(outbox_.itemsFor(outboxKey_));
  QList<MessageRow> rows;
  for (auto it = grouped.crbegin(); it != grouped.crend(); ++it) {
    // The prefix keeps upload keys apart from message ids. The key follows the first item of the
    // group, so the row gets a new key once that item leaves.
    MessageRow row{.key = QStringLiteral("outbox-") + it->first().id, .uploads = *it};
    for (const media::OutboxItem& item : *it) {
      // These are the upload fields whose change must make the row differ. Unknown progress is
      // written as -1 to keep it distinct from 0.
      row.content += QStringLiteral("%1|%2|%3|%4\n")
                         .arg(item.id)
                         .arg(static_cast<int>(item.state))
                         .arg(item.progress.value_or(-1))
                         .arg(item.error)
                         .toStdString();
    }
    rows.append(std::move(row));
  }
  return rows;
}

// Rebuilds the rows, loading extra messages beyond the present window. With 30 loaded and 2 new
// arrivals, the oldest loaded message moves to index 31, so count becomes 32 and nothing drops off
// the end; an extra of 20 makes it 52, capped at the thread's length. If the oldest message is
// gone, the former count stays.
void MessageListModel::refresh(qsizetype extra) {
  const QList<const models::Message*> shown = shownMessages();
  qsizetype count = kFirstScreen;
  const qsizetype loaded = rows_.size() - uploadRows_;
  if (loaded > 0) {
    // Keep everything down to the oldest message loaded so far.
    count = loaded;
    // Uploads come first, so with any message loaded the last row is a message.
    const QString& oldest = rows_.last().key;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown[i]->id() == oldest) {
        count = i + 1;
        break;
      }
    }
  }
  count = std::min(count + extra, shown.size());
  QList<MessageRow> next = pendingUploadRows();
  const qsizetype uploads = next.size();
  next.reserve(uploads + count);
  for (qsizetype i = 0; i < count; ++i) next.append(rowOf(*shown[i]));
  uploadRows_ = uploads;
  applyRows(rows_, std::move(next));
  // shownCount_ is the length of the whole thread, not of the loaded window.
  if (shownCount_ != shown.size()) {
    shownCount_ = shown.size();
    emit totalChanged();
  }
}

void MessageListModel::setDividerAnchor(std::optional<QString> id) {
  if (id == dividerAnchor_) return;
  dividerAnchor_ = std::move(id);
  refresh();
}

// Finds the row of a message and loads down to it if needed, so the call can change the rows. At
// position 40 with 30 loaded, 11 more are requested; with 2 upload rows ahead the result is 42.
// Gives -1 when the thread lacks the id.
int MessageListModel::rowOf(const QString& id) {
  const QList<const models::Message*> shown = shownMessages();
  const auto at = std::ranges::find_if(shown, [&](const models::Message* message) { return message->id() == id; });
  if (at == shown.end()) return -1;
  const qsizetype position = at - shown.begin();
  const qsizetype loaded = rows_.size() - uploadRows_;
  if (position >= loaded) refresh(position + 1 - loaded);
  return static_cast<int>(uploadRows_ + position);
}

// Flags the message for kHighlightMs: one refresh() sets the flag on its row, and the one in the
// timer clears it. This loads nothing, so a message outside the window shows no highlight until it
// is loaded.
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

QVariantList MessageListModel::outboxMenu(int row) const {
  QVariantList entries;
  if (row < 0 || row >= rows_.size()) return entries;
  for (const MenuEntry& entry : velaro::app::outboxMenu(rows_[row].uploads)) {
    entries.append(QVariantMap{{QStringLiteral("label"), entry.label},
                               {QStringLiteral("icon"), entry.icon},
                               {QStringLiteral("destructive"), entry.destructive}});
  }
  return entries;
}

void MessageListModel::chooseOutboxMenu(int row, int entry) {
  if (row < 0 || row >= rows_.size() || outboxMenu(row).size() <= entry) return;
  // Copied: each call may change the rows.
  const chat::OutboxRow uploads = rows_[row].uploads;
  // Entry 0 means retry and a later one means remove, so this depends on the order of the entries
  // outboxMenu() gives.
  const QStringList ids = entry == 0 ? outboxRetryIds(uploads) : outboxRemoveIds(uploads);
  for (const QString& id : ids) {
    if (entry == 0) {
      outbox_.retry(id);
    } else {
      outbox_.remove(id);
    }
  }
}

}  // namespace velaro::app
