#include "l10n/core_patterns.h"

#include "l10n/translation_tables.h"

namespace velaro::app {
namespace {

QString filledWithGroups(QString text, const QRegularExpressionMatch& match) {
  // From the last group down, so that "$1" never eats the start of "$12".
  for (int group = match.lastCapturedIndex(); group >= 1; --group) {
    text.replace(QLatin1Char('$') + QString::number(group), match.captured(group));
  }
  return text;
}

}  // namespace

const std::vector<CorePattern>& kPatterns() {
  static const std::vector<CorePattern> patterns = [] {
    struct Row {
      const char* expression;
      const char* english;
      const char* traditional;
    };
    static constexpr Row kRows[] = {
        {R"(^需要 (\d+) 个助记词，当前 (\d+) 个$)", "Need $1 recovery words, got $2", "需要 $1 個助記詞，目前 $2 個"},
        {R"(^第 (\d+) 个词不是有效的助记词$)", "Word $1 isn’t a valid recovery word", "第 $1 個詞不是有效的助記詞"},
        {R"(^用户名不能为空$)", "Username can’t be empty", "使用者名稱不能為空"},
        {R"(^用户名最多 (\d+) 个字符$)", "Username can be at most $1 characters", "使用者名稱最多 $1 個字元"},
        {R"(^用户名不能包含换行等控制字符$)", "Usernames can’t contain line breaks or control characters",
         "使用者名稱不能包含換行等控制字元"},
        {R"(^主种子长度不对$)", "The identity seed has the wrong length", "主種子長度不對"},
    };
    std::vector<CorePattern> built;
    for (const Row& row : kRows) {
      // Anchored at the very end too: a bare "$" would also match before a
      // final line feed.
      QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromUtf8(row.expression)));
      built.push_back({std::move(expression), QString::fromUtf8(row.english), QString::fromUtf8(row.traditional)});
    }
    return built;
  }();
  return patterns;
}

std::optional<QString> _core(const QString& text, CoreTextMode mode, const QString& code) {
  const std::vector<CorePattern>& patterns = kPatterns();
  for (std::size_t row = 0; row < patterns.size(); ++row) {
    const QRegularExpressionMatch match = patterns[row].expression.match(text);
    if (!match.hasMatch()) continue;
    switch (mode) {
      case CoreTextMode::english:
        return filledWithGroups(patterns[row].english, match);
      case CoreTextMode::traditional:
        return filledWithGroups(patterns[row].traditional, match);
      case CoreTextMode::otherLanguage: {
        const QStringList texts = otherLanguagePatternTexts(code);
        if (static_cast<std::size_t>(texts.size()) <= row) return std::nullopt;
        return filledWithGroups(texts[static_cast<qsizetype>(row)], match);
      }
    }
  }
  return std::nullopt;
}

}  // namespace velaro::app
