/*
 * Mirrors the list that items_ returns as model rows, changing them step by step so the view keeps
 * the rows that stay. refresh() compares by sticker id, then starts a load for each inserted row.
 * load() waits for the bytes, stores them in sources_ under the id and announces the picture for
 * whichever row holds that id by then. send() hands the row's item to the callback.
 */
#include "desktop/composer/sticker_page_model.h"

#include <QSet>

#include "l10n/localisation.h"
#include "media/local_sticker_service.h"
#include "runtime/detached.h"

namespace velaro::app {

StickerPageModel::StickerPageModel(Items items, Loader load, Send send, QObject* parent)
    : QAbstractListModel(parent), items_(std::move(items)), loader_(std::move(load)), send_(std::move(send)) {
  // Comes last because it calls items_ and may start loads that use loader_.
  refresh();
}

int StickerPageModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StickerPageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const models::StickerItem& item = rows_[index.row()];
  if (role == StickerIdRole) return item.id;
  // Empty until the picture has loaded.
  if (role == SourceRole) return sources_.value(item.id);
  return {};
}

QHash<int, QByteArray> StickerPageModel::roleNames() const {
  return {{StickerIdRole, "stickerId"}, {SourceRole, "source"}};
}

QString StickerPageModel::title() const {
  return t(QStringLiteral("我的表情 {p0}/{p1}"), {{QStringLiteral("p0"), QString::number(rows_.size())},
                                                  {QStringLiteral("p1"), QString::number(media::kMaxStickers)}});
}

qsizetype StickerPageModel::rowOf(const QString& id, qsizetype from) const {
  for (qsizetype i = from; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return i;
  }
  return -1;
}

void StickerPageModel::refresh() {
  const QList<models::StickerItem> wanted = items_();
  QSet<QString> kept;
  for (const models::StickerItem& item : wanted) kept.insert(item.id);
  const qsizetype before = rows_.size();
  // Goes backwards so that a removal does not shift rows still to be checked.
  for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
    if (kept.contains(rows_[i].id)) continue;
    beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
    // Done while the row still exists, as the id is read from it. A sticker that comes back later
    // is loaded again.
    sources_.remove(rows_[i].id);
    rows_.removeAt(i);
    endRemoveRows();
  }
  // After step i, rows 0 to i match the wanted order. With rows A B C and C A D wanted, B is
  // already gone; C moves from 1 to 0, A then fits, and D is inserted at 2.
  for (qsizetype i = 0; i < wanted.size(); ++i) {
    if (i < rows_.size() && rows_[i].id == wanted[i].id) continue;
    const qsizetype at = rowOf(wanted[i].id, i);
    if (at >= 0) {
      // The search began at i and row i did not match, so the row moves up. For an upward move
      // Qt's destination is the final row, i itself.
      beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, static_cast<int>(i));
      rows_.move(at, i);
      endMoveRows();
      continue;
    }
    beginInsertRows({}, static_cast<int>(i), static_cast<int>(i));
    rows_.insert(i, wanted[i]);
    endInsertRows();
    // Started after the insertion is complete, since load() drops a picture whose id has no row.
    startDetached(load(wanted[i]), QStringLiteral("sticker picture"));
  }
  if (rows_.size() != before) emit titleChanged();
}

QCoro::Task<void> StickerPageModel::load(models::StickerItem item) {
  // The model may be destroyed during the wait, so self is checked before any member is used.
  QPointer<StickerPageModel> self(this);
  const std::optional<QByteArray> bytes = co_await loader_(item);
  if (!self || !bytes) co_return;
  // Looked up afresh, because the row may have moved or gone while the bytes were loading.
  const qsizetype row = rowOf(item.id, 0);
  if (row < 0) co_return;
  sources_.insert(item.id, QStringLiteral("data:") + item.mime + QStringLiteral(";base64,") +
                               QString::fromLatin1(bytes->toBase64()));
  const QModelIndex changed = index(static_cast<int>(row));
  emit dataChanged(changed, changed, {SourceRole});
}

void StickerPageModel::send(int row) {
  if (row >= 0 && row < rows_.size()) send_(rows_[row]);
}

}  // namespace velaro::app
