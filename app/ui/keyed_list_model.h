#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <vector>

namespace velaro::app {

// A list model whose rows carry a key (`QString key`) and compare by value.
// A new list of rows is applied as removals, insertions and changes of
// single rows, never as a reset, so that views keep their scroll position,
// hover and selection across every change of the state.
class KeyedListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

 protected:
  template <class Row>
  void applyRows(QList<Row>& rows, QList<Row> next);

 private:
  // The positions of a longest increasing run of the values (-1: none).
  static std::vector<bool> longestIncreasing(const std::vector<qsizetype>& values);
};

inline std::vector<bool> KeyedListModel::longestIncreasing(const std::vector<qsizetype>& values) {
  // Patience sorting: tails[k] ends the best run of length k + 1.
  std::vector<qsizetype> tails;
  std::vector<qsizetype> before(values.size(), -1);
  for (qsizetype i = 0; i < static_cast<qsizetype>(values.size()); ++i) {
    if (values[i] < 0) continue;
    const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                     [&](qsizetype tail, qsizetype value) { return values[tail] < value; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> kept(values.size(), false);
  for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = before[i]) kept[i] = true;
  return kept;
}

template <class Row>
void KeyedListModel::applyRows(QList<Row>& rows, QList<Row> next) {
  QHash<QString, qsizetype> nextIndex;
  nextIndex.reserve(next.size());
  for (qsizetype i = 0; i < next.size(); ++i) nextIndex.insert(next[i].key, i);

  // Rows that stay where they are relative to each other; the others are
  // removed here and come back as insertions at their new place.
  std::vector<qsizetype> target(rows.size(), -1);
  for (qsizetype i = 0; i < rows.size(); ++i) target[i] = nextIndex.value(rows[i].key, -1);
  const std::vector<bool> kept = longestIncreasing(target);
  for (qsizetype last = rows.size() - 1; last >= 0;) {
    if (kept[last]) {
      --last;
      continue;
    }
    qsizetype first = last;
    while (first > 0 && !kept[first - 1]) --first;
    beginRemoveRows(QModelIndex(), static_cast<int>(first), static_cast<int>(last));
    rows.remove(first, last - first + 1);
    endRemoveRows();
    last = first - 1;
  }

  QList<qsizetype> changed;
  qsizetype at = 0;
  for (qsizetype k = 0; k < next.size();) {
    if (at < rows.size() && rows[at].key == next[k].key) {
      if (!(rows[at] == next[k])) {
        rows[at] = std::move(next[k]);
        changed.append(at);
      }
      ++at;
      ++k;
      continue;
    }
    qsizetype end = k + 1;
    while (end < next.size() && !(at < rows.size() && rows[at].key == next[end].key)) ++end;
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at + end - k - 1));
    for (qsizetype i = k; i < end; ++i) rows.insert(at + (i - k), std::move(next[i]));
    endInsertRows();
    at += end - k;
    k = end;
  }
  for (const qsizetype row : changed) {
    const QModelIndex index = this->index(static_cast<int>(row));
    emit dataChanged(index, index);
  }
}

}  // namespace velaro::app
