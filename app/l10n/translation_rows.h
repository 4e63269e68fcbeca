#pragma once

#include <span>

namespace velaro::app {

// The rows of the language files (l10n/tables/<language>.tsv), which the
// build makes into C++ (scripts/l10n generate).

struct TranslationRow {
  const char* key;
  const char* text;
};

struct TranslationTable {
  // The language's name, as its preference names it: "hant", "en", "ja"...
  const char* language;
  std::span<const TranslationRow> rows;
};

std::span<const TranslationTable> translationTables();

}  // namespace velaro::app
