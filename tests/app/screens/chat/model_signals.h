/*
 * Turns a model's Qt signals into text lines in the order they arrive, so a test can compare one
 * list of strings.
 */
#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

// The structural signals of a list model as short lines: "insert 0-0",
// "remove 3-4", "change 2", "reset", "move".
namespace velaro::app::testing {

// The connected lambdas hold this object's address and end with the model, so the recorder must
// stay in place while the model still emits.
class ModelSignals {
 public:
  explicit ModelSignals(QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this](const QModelIndex&, int first, int last) { lines << QStringLiteral("insert %1-%2").arg(first).arg(last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [this](const QModelIndex&, int first, int last) { lines << QStringLiteral("remove %1-%2").arg(first).arg(last); });
    // A range becomes one line per row: rows 2 to 4 give three "change" lines. Columns and roles
    // are dropped.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, [this](const QModelIndex& from, const QModelIndex& to) {
      for (int row = from.row(); row <= to.row(); ++row) lines << QStringLiteral("change %1").arg(row);
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { lines << QStringLiteral("reset"); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model, [this] { lines << QStringLiteral("move"); });
  }
  // The lines so far; forgets them.
  QStringList take() { return std::exchange(lines, {}); }

  QStringList lines;
};

}  // namespace velaro::app::testing
