// Applying a new list of keyed rows: the rows end up equal to the new list
// through removals, insertions and single-row changes, never a reset.
#include <gtest/gtest.h>

#include "ui/keyed_list_model.h"
#include "model_signals.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Checks how KeyedListModel turns one list of rows into another, by the signals it emits on the
// way. Rows is a bare model around the real applyRows, fed with lists that rowsOf makes from a
// string, one row per letter. A ModelSignals recorder is attached after the first apply, so its
// lines tell of the second one alone.
struct Row {
  QString key;
  int value = 0;
  bool operator==(const Row&) const = default;
};

class Rows final : public KeyedListModel {
 public:
  int rowCount(const QModelIndex& = QModelIndex()) const override { return static_cast<int>(rows.size()); }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  void apply(QList<Row> next) { applyRows(rows, std::move(next)); }
  QList<Row> rows;
};

QList<Row> rowsOf(const QString& keys, int value = 0) {
  QList<Row> rows;
  for (const QChar key : keys) rows.append({QString(key), value});
  return rows;
}

TEST(KeyedRows, EachChangeBecomesTheFewestRowSignals) {
  struct Case {
    const char* name;
    QString before;
    QString after;
    QStringList signalLines;
  };
  // Positions count at the moment of the signal: for ABCD to CABD, C leaves position 2, which
  // gives ABD, and goes in again at 0.
  const Case cases[] = {
      {"a new row at the bottom", "ABC", "NABC", {"insert 0-0"}},
      {"older rows loaded at the top", "ABC", "ABCDE", {"insert 3-4"}},
      {"a row deleted in the middle", "ABCD", "ABD", {"remove 2-2"}},
      {"a row moved to the front", "ABCD", "CABD", {"remove 2-2", "insert 0-0"}},
      {"a row moved to the back", "ABCD", "BCDA", {"remove 0-0", "insert 3-3"}},
      {"everything replaced", "AB", "XY", {"remove 0-1", "insert 0-1"}},
      {"from nothing", "", "AB", {"insert 0-1"}},
      {"to nothing", "AB", "", {"remove 0-1"}},
      {"nothing changed", "ABC", "ABC", {}},
  };
  for (const Case& test : cases) {
    Rows model;
    model.apply(rowsOf(test.before));
    ModelSignals signalLines(model);
    model.apply(rowsOf(test.after));
    EXPECT_EQ(model.rows, rowsOf(test.after)) << test.name;
    EXPECT_EQ(signalLines.take(), test.signalLines) << test.name;
  }
}

TEST(KeyedRows, AChangedRowIsChangedInPlace) {
  Rows model;
  model.apply(rowsOf("ABC"));
  ModelSignals signalLines(model);
  QList<Row> next = rowsOf("NABC");
  // Index 2 of NABC is B, which stood at 1 before; the change is told at 2, its place after N went
  // in.
  next[2].value = 7;
  model.apply(next);
  EXPECT_EQ(model.rows, next);
  EXPECT_EQ(signalLines.take(), (QStringList{"insert 0-0", "change 2"}));
}

}  // namespace
}  // namespace velaro::app::testing
