/*
 * Holds the pinned messages as rows and turns pointer input into requests. setEntries changes the
 * stored rows step by step into the new list. press, move and release share one hold timer; a
 * completed hold only emits unpinRequested, and the row stays until setEntries brings a list
 * without it.
 */
#include "chat/pinned_bar_list_model.h"

#include <QLineF>
#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app::chat {

QString pinnerLine(const PinnedEntry& entry) {
  return entry.pinnedBy.isEmpty() ? QString() : t(QStringLiteral("由 {p0} 置顶"), {{"p0", entry.pinnedBy}});
}

PinnedBarListModel::PinnedBarListModel(Clock& clock, QObject* parent) : QAbstractListModel(parent), clock_(clock) {}

int PinnedBarListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, meaning a row, has no children.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant PinnedBarListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const PinnedEntry& row = entries_[index.row()];
  switch (role) {
    case IdRole:
      return row.id;
    case TextRole:
      return row.text;
    case PinnerRole:
      return pinnerLine(row);
    case CanUnpinRole:
      return row.canUnpin;
    default:
      return {};
  }
}

QHash<int, QByteArray> PinnedBarListModel::roleNames() const {
  return {{IdRole, "id"}, {TextRole, "text"}, {PinnerRole, "pinner"}, {CanUnpinRole, "canUnpin"}};
}

void PinnedBarListModel::setEntries(const QList<PinnedEntry>& entries) {
  const int before = count();
  // Rows that stay keep their place; others are removed, moved or inserted
  // one at a time so that the list keeps its delegates.
  for (int row = count() - 1; row >= 0; --row) {
    const QString& id = entries_[row].id;
    const bool kept = std::any_of(entries.begin(), entries.end(), [&id](const PinnedEntry& e) { return e.id == id; });
    if (kept) continue;
    beginRemoveRows({}, row, row);
    entries_.removeAt(row);
    endRemoveRows();
  }
  // After each pass the rows up to this one match the new list, so the search starts here. From A
  // B C to C A D: B is already removed, C moves from 1 to 0, A stays and D is inserted at 2.
  for (int row = 0; row < entries.size(); ++row) {
    const PinnedEntry& wanted = entries[row];
    qsizetype at = row;
    while (at < entries_.size() && entries_[at].id != wanted.id) ++at;
    if (at == entries_.size()) {
      beginInsertRows({}, row, row);
      entries_.insert(row, wanted);
      endInsertRows();
      continue;
    }
    if (at != row) {
      // The row only ever moves up, so the destination is simply its new index; Qt counts
      // differently for moves down.
      beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, row);
      entries_.move(at, row);
      endMoveRows();
    }
    // The id matches but the text, pinner or permission may have changed.
    if (entries_[row] != wanted) {
      entries_[row] = wanted;
      emit dataChanged(index(row), index(row));
    }
  }
  if (entries_.isEmpty()) setExpanded(false);
  // Compared once at the end, so a removal and an insertion that cancel out emit nothing.
  if (before != count()) emit countChanged();
}

void PinnedBarListModel::expand() { setExpanded(true); }
void PinnedBarListModel::collapse() { setExpanded(false); }

void PinnedBarListModel::choose(const QString& id) {
  // A tap on a message that is no longer pinned is ignored.
  if (!entry(id)) return;
  setExpanded(false);
  emit jumpRequested(id);
}

void PinnedBarListModel::press(const QString& id, QPointF at) {
  downAt_ = at;
  const PinnedEntry* pressed = entry(id);
  if (!pressed || !pressed->canUnpin) return;
  hold_ = clock_.startTimer(holdToUnpinMs, [this, id] {
    downAt_.reset();
    emit unpinRequested(id);
  });
}

void PinnedBarListModel::move(QPointF at) {
  // The distance is taken from where the press began, so slow drift adds up. A move of (6, 8) is
  // exactly 10 and keeps the hold.
  if (downAt_ && QLineF(*downAt_, at).length() > holdSlop) hold_.cancel();
}

void PinnedBarListModel::release() { hold_.cancel(); }

void PinnedBarListModel::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  emit expandedChanged();
}

const PinnedEntry* PinnedBarListModel::entry(const QString& id) const {
  for (const PinnedEntry& candidate : entries_) {
    // The pointer leads into entries_ and is good only until setEntries next changes the list.
    if (candidate.id == id) return &candidate;
  }
  return nullptr;
}

}  // namespace velaro::app::chat

#include "moc_pinned_bar_list_model.cpp"
