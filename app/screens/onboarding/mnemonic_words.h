#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Recovery words as people type and paste them.
namespace velaro::app {

// Trimmed, lower-cased, split at runs of whitespace, no empty parts.
QList<QString> splitMnemonic(const QString& text);

// What is wrong with the 24 words of an import: the cells to flag (0-based)
// and the text to show under them.
struct ImportProblem {
  QSet<int> flagged;
  QString message;
};

// Empty cells first ("还有 {p0} 格没填"), then the core's check of the
// phrase, whose "第 N 个词" names the cell to flag.
std::optional<ImportProblem> checkImportWords(const QList<QString>& words);

}  // namespace velaro::app
