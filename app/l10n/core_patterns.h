#pragma once

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

namespace velaro::app {

// Texts that the native core builds at run time (in Simplified Chinese) are
// translated by matching them against these patterns, in order. A pattern's
// texts are the translation tables' texts of its key, in which "$1" and "$2"
// stand for the expression's capture groups.
struct CorePattern {
  QRegularExpression expression;
  QString key;
};

// The six patterns, built on first use.
const std::vector<CorePattern>& kPatterns();

enum class CoreTextMode {
  english = 0,
  traditional = 1,
  // The language of the code passed along, from its own pattern texts.
  otherLanguage = 2,
};

// The translation of a run-time text of the core, or none when no pattern
// matches it (or, for another language, when that language lacks the text).
std::optional<QString> _core(const QString& text, CoreTextMode mode, const QString& code = {});

}  // namespace velaro::app
