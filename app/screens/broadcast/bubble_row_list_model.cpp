/*
 * Serves a pane's prepared rows to the list view and keeps one bubble model per message row in
 * step with them. A row's content string steers the updates: setRows hands old and new rows to
 * applyRows, then syncBubbles refreshes or drops the bubbles made so far. A bubble is made in
 * bubbleAt, when BubbleRole is first read for its row. The upload calls pass the row's pending
 * uploads on to the outbox functions.
 */
#include "screens/broadcast/bubble_row_list_model.h"

#include <QHash>
#include <QVariantMap>

#include "models/message_json.h"
#include "screens/chat/outbox_row_layout.h"
#include "screens/chat/phone_outbox_row.h"

namespace velaro::app {

BubbleRow bubbleRow(QString key, BubbleInput input) {
  // Row equality and syncBubbles compare only this string besides the key. What a bubble shows
  // must therefore be part of it, or a change would leave the old bubble on screen.
  std::string content = models::messageToJson(input.message).dump();
  for (const QString& part : {input.header, input.footer, input.sender, input.senderSid}) {
    content += '\n' + part.toStdString();
  }
  // Both cases add a line, so the flags keep their places: a favorite without an alert adds
  // "\n\nfavorited", an alert alone "\nalert\n".
  content += input.footerAlert ? "\nalert" : "\n";
  content += input.favorited ? "\nfavorited" : "\n";
  for (const auto& [reaction, sids] : input.reactions) {
    content += '\n' + reaction.toStdString() + ':' + QStringList(sids).join(',').toStdString();
  }
  // The input is moved only here, after the content has been read from it.
  return BubbleRow{.key = std::move(key), .input = std::move(input), .uploads = {}, .content = std::move(content)};
}

BubbleRow uploadRow(chat::OutboxRow uploads) {
  std::string content = outboxRowContent(uploads);
  // Needs at least one upload, and must read its id before the list is moved into the row. When
  // the first upload leaves, the remaining ones get another key and so count as a new row.
  QString key = QStringLiteral("outbox-") + uploads.first().id;
  return BubbleRow{.key = std::move(key), .input = std::nullopt, .uploads = std::move(uploads), .content = std::move(content)};
}

BubbleRowListModel::BubbleRowListModel(Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus,
                                       QObject* parent)
    : KeyedListModel(parent), clock_(clock), outbox_(outbox), menus_(menus) {}

BubbleRowListModel::~BubbleRowListModel() = default;

int BubbleRowListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BubbleRowListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const BubbleRow& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.key;
    case KindRole: return row.input ? QStringLiteral("message") : QStringLiteral("outbox");
    case OutboxRole: return row.input ? QVariantMap() : outboxRowMap(outboxRowLayout(row.uploads));
    case DividerRole:
    case HighlightedRole: return false;
    // Reading this role may create the bubble. An upload row gives a null object.
    case BubbleRole: return QVariant::fromValue(static_cast<QObject*>(bubbleAt(index.row())));
    case PhoneOutboxRole: return row.input ? QVariantMap() : phoneOutboxMap(phoneOutboxLayout(row.uploads));
    default: return {};
  }
}

QHash<int, QByteArray> BubbleRowListModel::roleNames() const {
  return {{IdRole, "messageId"},    {KindRole, "kind"},               {OutboxRole, "outbox"},
          {DividerRole, "divider"}, {HighlightedRole, "highlighted"}, {BubbleRole, "bubble"},
          {PhoneOutboxRole, "phoneOutbox"}};
}

void BubbleRowListModel::setRows(QList<BubbleRow> rows) {
  // The rows go first, because syncBubbles matches the bubbles against rows_.
  applyRows(rows_, std::move(rows));
  syncBubbles();
}

MessageBubbleModel* BubbleRowListModel::bubbleAt(int row) const {
  if (row < 0 || row >= rows_.size() || !rows_[row].input) return nullptr;
  const BubbleRow& shown = rows_[row];
  auto found = bubbles_.find(shown.key);
  if (found == bubbles_.end()) {
    Bubble bubble{.model = ListedBubble(new MessageBubbleModel(*shown.input, clock_, menus_)),
                  .content = shown.content};
    // The bubble is not in the map yet, so the set-up must not ask bubbleAt for the same row: that
    // would start making another one.
    if (bubbleSetUp_) bubbleSetUp_(*bubble.model, shown.key);
    found = bubbles_.emplace(shown.key, std::move(bubble)).first;
  }
  return found->second.model.get();
}

void BubbleRowListModel::syncBubbles() {
  QHash<QString, qsizetype> rowOfKey;
  for (qsizetype i = 0; i < rows_.size(); ++i) rowOfKey.insert(rows_[i].key, i);
  for (auto it = bubbles_.begin(); it != bubbles_.end();) {
    const auto row = rowOfKey.constFind(it->first);
    if (row == rowOfKey.constEnd() || !rows_[*row].input) {
      // A bubble goes when its key is gone or now belongs to an upload row. erase returns the next
      // entry, so the increment below is skipped.
      it = bubbles_.erase(it);
      continue;
    }
    const BubbleRow& shown = rows_[*row];
    if (it->second.content != shown.content) {
      // Updated in place, so the pointer the view got through BubbleRole stays valid while the row
      // exists.
      it->second.model->update(*shown.input);
      it->second.content = shown.content;
    }
    ++it;
  }
}

QVariantList BubbleRowListModel::outboxMenu(int row) const {
  if (row < 0 || row >= rows_.size()) return {};
  return outboxMenuMaps(rows_[row].uploads);
}

void BubbleRowListModel::chooseOutboxMenu(int row, int entry) {
  if (row < 0 || row >= rows_.size()) return;
  // Copied: each call may change the rows.
  const chat::OutboxRow uploads = rows_[row].uploads;
  runOutboxMenu(outbox_, uploads, entry);
}

void BubbleRowListModel::tapOutboxTile(int row, int tile, qreal x, qreal y) {
  if (!menus_ || row < 0 || row >= rows_.size()) return;
  askPhoneOutboxTile(this, *menus_, outbox_, rows_[row].uploads, tile, QPointF(x, y));
}

}  // namespace velaro::app

#include "moc_bubble_row_list_model.cpp"
