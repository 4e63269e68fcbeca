/*
 * Keeps a row list in step with the sticker list that items_ returns, using the smallest row
 * signals so a view keeps its other rows untouched. refresh() removes, moves and inserts rows, and
 * starts a picture load for each inserted one; load() later stores the picture by sticker id and
 * updates that row. Picks are kept as ids apart from the rows, so they survive reordering.
 */
#include "screens/composer/sticker_list_model.h"

#include <QPointer>
#include <QSet>

#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {

StickerListModel::StickerListModel(Items items, Loader load, QObject* parent)
    : QAbstractListModel(parent), items_(std::move(items)), loader_(std::move(load)) {
  refresh();
}

int StickerListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children, so a valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StickerListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const models::StickerItem& item = rows_[index.row()];
  switch (role) {
    case StickerIdRole:
      return item.id;
    case SourceRole:
      return sources_.value(item.id);
    case KindRole:
      return item.animated() ? t(QStringLiteral("动图")) : t(QStringLiteral("图片"));
    case CheckRole:
      return static_cast<int>(picked_.indexOf(item.id));
    default:
      return {};
  }
}

QHash<int, QByteArray> StickerListModel::roleNames() const {
  return {{StickerIdRole, "stickerId"}, {SourceRole, "source"}, {KindRole, "kind"}, {CheckRole, "check"}};
}

std::optional<models::StickerItem> StickerListModel::itemWithId(const QString& id) const {
  const qsizetype row = rowOf(id);
  if (row < 0) return std::nullopt;
  return rows_[row];
}

qsizetype StickerListModel::rowOf(const QString& id, qsizetype from) const {
  for (qsizetype i = from; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return i;
  }
  return -1;
}

void StickerListModel::refresh() {
  const QList<models::StickerItem> wanted = items_();
  QSet<QString> kept;
  for (const models::StickerItem& item : wanted) kept.insert(item.id);
  const qsizetype before = rows_.size();
  // Backwards, so removing a row does not shift the ones still to be checked. The picture goes
  // with its row, and a sticker added again later is loaded anew.
  for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
    if (kept.contains(rows_[i].id)) continue;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
    sources_.remove(rows_[i].id);
    rows_.removeAt(i);
    endRemoveRows();
  }
  // Before step i, the rows ahead of i already match wanted. With rows A B C and wanted C A D, B
  // is gone by now; C moves to the front, A then fits, and D is inserted last.
  for (qsizetype i = 0; i < wanted.size(); ++i) {
    if (i < rows_.size() && rows_[i].id == wanted[i].id) continue;
    // The search starts at i because earlier rows are settled. A hit is always past i, as i itself
    // was just ruled out, so the move goes upwards and i is a valid destination for beginMoveRows.
    const qsizetype at = rowOf(wanted[i].id, i);
    if (at >= 0) {
      beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, static_cast<int>(i));
      rows_.move(at, i);
      endMoveRows();
      continue;
    }
    beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
    rows_.insert(i, wanted[i]);
    endInsertRows();
    // Started after the insertion, since load() drops a picture whose row it cannot find.
    startDetached(load(wanted[i]), QStringLiteral("sticker picture"));
  }
  // Moves alone, or one sticker replaced by another, leave the count as it was and emit nothing.
  if (rows_.size() != before) emit countChanged();
}

void StickerListModel::setPicked(const QStringList& picked) {
  const QStringList before = std::exchange(picked_, picked);
  for (qsizetype row = 0; row < rows_.size(); ++row) {
    const QString& id = rows_[row].id;
    // Going from picks A B to B alone updates both: A from 0 to -1, B from 1 to 0. Rows not picked
    // before or after compare -1 with -1 and are skipped.
    if (before.indexOf(id) == picked_.indexOf(id)) continue;
    const QModelIndex changed = index(static_cast<int>(row));
    emit dataChanged(changed, changed, {CheckRole});
  }
}

QCoro::Task<void> StickerListModel::load(models::StickerItem item) {
  // The model may be destroyed during the wait; no member may be touched before self is checked.
  QPointer<StickerListModel> self(this);
  const std::optional<QByteArray> bytes = co_await loader_(item);
  if (!self || !bytes) co_return;
  // Looked up only now, because rows can move or vanish while loading. Storing a picture for a
  // removed sticker would leave an entry that no row clears.
  const qsizetype row = rowOf(item.id);
  if (row < 0) co_return;
  sources_.insert(item.id, QStringLiteral("data:") + item.mime + QStringLiteral(";base64,") +
                               QString::fromLatin1(bytes->toBase64()));
  const QModelIndex changed = index(static_cast<int>(row));
  emit dataChanged(changed, changed, {SourceRole});
}

}  // namespace velaro::app

#include "moc_sticker_list_model.cpp"
