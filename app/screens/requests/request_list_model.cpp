/*
 * Formats request items into the texts of list rows and serves them to QML by role. The relative
 * times are worked out in setItems() against the given time and stored, so they stay as they are
 * until the next call. applyRows() then brings the shown rows to the new list.
 */
#include "screens/requests/request_list_model.h"

#include "l10n/localisation.h"
#include "screens/cards/request_times.h"

namespace velaro::app {
namespace {

// A received item leads with its age and a sent one with its state. A waiting item with the text
// "hi" reads "等待对方同意 · hi"; with an empty text the separator is left out as well.
QString subtitleOf(const RequestItem& item, models::Time now) {
  QString line = item.kind() == RequestKind::received ? timeAgo(item.time, now)
                 : item.expired                       ? t(QStringLiteral("已过期"))
                                                      : t(QStringLiteral("等待对方同意"));
  if (!item.text.isEmpty()) line += QStringLiteral(" · ") + item.text;
  return line;
}

// The age goes in as a parameter of the translated text, so a language can place it where its word
// order needs it.
QString whenOf(const RequestItem& item, models::Time now) {
  if (item.kind() == RequestKind::received) return timeAgo(item.time, now);
  return t(QStringLiteral("{p0}送出"), {{QStringLiteral("p0"), timeAgo(item.time, now)}});
}

// Empty for a received item, which has no state to tell.
QString chipOf(const RequestItem& item) {
  if (item.kind() == RequestKind::received) return {};
  return item.expired ? t(QStringLiteral("已过期")) : t(QStringLiteral("申请中"));
}

}  // namespace

void RequestListModel::setItems(const QList<RequestItem>& items, models::Time now) {
  QList<RequestRow> next;
  next.reserve(items.size());
  for (const RequestItem& item : items) {
    next.append({.key = item.key(),
                 .sid = item.sid,
                 .name = item.name,
                 .subtitle = subtitleOf(item, now),
                 .received = item.kind() == RequestKind::received,
                 .when = whenOf(item, now),
                 .chip = chipOf(item),
                 .text = item.text});
  }
  // The old rows must still be in place here, since the keyed update works from them to the new
  // list.
  applyRows(rows_, std::move(next));
}

int RequestListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RequestListModel::data(const QModelIndex& index, int role) const {
  // A stale index past the end, say row 3 of 3 rows, yields an empty value.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const RequestRow& row = rows_[index.row()];
  switch (role) {
    case KeyRole: return row.key;
    case SidRole: return row.sid;
    case NameRole: return row.name;
    case SubtitleRole: return row.subtitle;
    case ReceivedRole: return row.received;
    case WhenRole: return row.when;
    case ChipRole: return row.chip;
    case TextRole: return row.text;
    default: return {};
  }
}

QHash<int, QByteArray> RequestListModel::roleNames() const {
  return {{KeyRole, "key"}, {SidRole, "sid"}, {NameRole, "name"}, {SubtitleRole, "subtitle"},
          {WhenRole, "when"}, {ChipRole, "chip"}, {TextRole, "text"},
          {ReceivedRole, "received"}};
}

}  // namespace velaro::app

#include "moc_request_list_model.cpp"
