/*
 * Translates texts that carry run-time numbers by recognising their shape. The text is matched
 * against each expression in turn, the matching row's key is looked up in the language's table,
 * and the captured numbers are put into the text found. The patterns are built once and shared by
 * all later calls.
 */
#include "l10n/core_patterns.h"

#include "l10n/lang.h"
#include "l10n/translation_tables.h"

namespace velaro::app {
namespace {

QString filledWithGroups(QString text, const QRegularExpressionMatch& match) {
  // From the last group down, so that "$1" never eats the start of "$12".
  for (int group = match.lastCapturedIndex(); group >= 1; --group) {
    // For "需要 12 个助记词，当前 11 个" the captures are 12 and 11: "$2" becomes 11 first, then "$1"
    // becomes 12. A translation may place the markers in any order or repeat them. With no groups
    // the loop does not run.
    text.replace(QLatin1Char('$') + QString::number(group), match.captured(group));
  }
  return text;
}

}  // namespace

const std::vector<CorePattern>& kPatterns() {
  static const std::vector<CorePattern> patterns = [] {
    struct Row {
      const char* expression;
      // The pattern's key in the translation tables.
      const char* key;
    };
    // Each "$n" in a key refers to the nth bracketed group of its expression, so the two columns
    // must be changed together, and the key must stay equal to the one in the tables.
    static constexpr Row kRows[] = {
        {R"(^需要 (\d+) 个助记词，当前 (\d+) 个$)", "需要 $1 个助记词，当前 $2 个"},
        {R"(^第 (\d+) 个词不是有效的助记词$)", "第 $1 个词不是有效的助记词"},
        {R"(^用户名不能为空$)", "用户名不能为空"},
        {R"(^用户名最多 (\d+) 个字符$)", "用户名最多 $1 个字符"},
        {R"(^用户名不能包含换行等控制字符$)", "用户名不能包含换行等控制字符"},
        {R"(^主种子长度不对$)", "主种子长度不对"},
    };
    std::vector<CorePattern> built;
    for (const Row& row : kRows) {
      // Anchored at the very end too: a bare "$" would also match before a
      // final line feed.
      QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromUtf8(row.expression)));
      built.push_back({std::move(expression), QString::fromUtf8(row.key)});
    }
    return built;
  }();
  return patterns;
}

std::optional<QString> _core(const QString& text, CoreTextMode mode, const QString& code) {
  for (const CorePattern& pattern : kPatterns()) {
    const QRegularExpressionMatch match = pattern.expression.match(text);
    if (!match.hasMatch()) continue;
    // The code counts only for otherLanguage; the other two modes ignore it.
    const QString language = mode == CoreTextMode::english       ? langName(Lang::en)
                             : mode == CoreTextMode::traditional ? langName(Lang::hant)
                                                                 : code;
    const std::optional<QString> translated = tableText(language, pattern.key);
    // The first match is final: when its text is missing, later patterns are not tried.
    if (!translated) return std::nullopt;
    return filledWithGroups(*translated, match);
  }
  return std::nullopt;
}

}  // namespace velaro::app
