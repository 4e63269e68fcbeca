#include "desktop/chat/message_list_model.h"

#include <QDateTime>
#include <QVariantMap>
#include <algorithm>

#include "chat/message_summaries.h"
#include "models/message_json.h"

namespace velaro::app {

bool MessageRow::operator==(const MessageRow& other) const {
  return key == other.key && content == other.content && reactions == other.reactions && pinned == other.pinned &&
         divider == other.divider && highlighted == other.highlighted;
}

MessageListModel::MessageListModel(AppState& state, Clock& clock, AccountPtr account, ConversationPtr conversation,
                                   QString noticeId, QObject* parent)
    : KeyedListModel(parent),
      state_(state),
      clock_(clock),
      account_(std::move(account)),
      conversation_(std::move(conversation)),
      noticeId_(std::move(noticeId)) {
  listener_ = state_.addListener([this] { refresh(); });
  refresh();
}

MessageListModel::~MessageListModel() { state_.removeListener(listener_); }

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MessageRow& row = rows_[index.row()];
  const models::Message& message = row.message;
  switch (role) {
    case IdRole: return message.id();
    case OutRole: return message.out();
    case SystemRole: return message.system();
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
  return {{IdRole, "messageId"},         {OutRole, "out"},         {SystemRole, "system"},
          {TextRole, "text"},            {TimeRole, "time"},       {RecalledRole, "recalled"},
          {ReactionsRole, "reactions"},  {PinnedRole, "pinned"},   {DividerRole, "divider"},
          {HighlightedRole, "highlighted"}};
}

bool MessageListModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && rows_.size() < shownCount_;
}

void MessageListModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) refresh(kPage);
}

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
  row.content = models::messageToJson(row.message).dump();
  row.reactions = conversation_->reactionsOf(message.id());
  row.pinned = conversation_->isPinned(message.id());
  row.divider = dividerAnchor_ == message.id();
  row.highlighted = !highlightedId_.isEmpty() && highlightedId_ == message.id();
  return row;
}

void MessageListModel::refresh(qsizetype extra) {
  const QList<const models::Message*> shown = shownMessages();
  qsizetype count = kFirstScreen;
  if (!rows_.isEmpty()) {
    // Keep everything down to the oldest row loaded so far.
    count = rows_.size();
    const QString& oldest = rows_.last().key;
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (shown[i]->id() == oldest) {
        count = i + 1;
        break;
      }
    }
  }
  count = std::min(count + extra, shown.size());
  QList<MessageRow> next;
  next.reserve(count);
  for (qsizetype i = 0; i < count; ++i) next.append(rowOf(*shown[i]));
  applyRows(rows_, std::move(next));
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

int MessageListModel::rowOf(const QString& id) {
  const QList<const models::Message*> shown = shownMessages();
  const auto at = std::ranges::find_if(shown, [&](const models::Message* message) { return message->id() == id; });
  if (at == shown.end()) return -1;
  const qsizetype row = at - shown.begin();
  if (row >= rows_.size()) refresh(row + 1 - rows_.size());
  return static_cast<int>(row);
}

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

}  // namespace velaro::app
