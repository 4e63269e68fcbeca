/*
 * Answers text lookups from hash tables built out of the compiled rows on the first call and kept
 * for the rest of the run.
 */
#include "l10n/translation_tables.h"

#include <QHash>

#include "l10n/translation_rows.h"

namespace velaro::app {

std::optional<QString> tableText(const QString& language, const QString& key) {
  static const QHash<QString, QHash<QString, QString>> tables = [] {
    QHash<QString, QHash<QString, QString>> built;
    for (const TranslationTable& table : translationTables()) {
      QHash<QString, QString>& rows = built[QString::fromLatin1(table.language)];
      rows.reserve(static_cast<qsizetype>(table.rows.size()));
      // When a key occurs twice in a table, the later row wins.
      for (const TranslationRow& row : table.rows) rows.insert(QString::fromUtf8(row.key), QString::fromUtf8(row.text));
    }
    return built;
  }();
  const auto table = tables.constFind(language);
  // constFind adds no empty table for an unknown language.
  if (table == tables.constEnd()) return std::nullopt;
  const auto found = table->constFind(key);
  if (found == table->constEnd()) return std::nullopt;
  return *found;
}

}  // namespace velaro::app
