/*
 * Splits recovery text into words and checks a word list before an import. Blank cells are
 * reported first and together; a list reaches the identity service once it has none.
 */
#include "screens/onboarding/mnemonic_words.h"

#include <QRegularExpression>

#include "invites/identity_service.h"
#include "l10n/localisation.h"

namespace velaro::app {

QList<QString> splitMnemonic(const QString& text) {
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  return text.trimmed().toLower().split(whitespace, Qt::SkipEmptyParts);
}

std::optional<ImportProblem> checkImportWords(const QList<QString>& words) {
  ImportProblem problem;
  for (int i = 0; i < words.size(); ++i) {
    if (words[i].isEmpty()) problem.flagged.insert(i);
  }
  if (!problem.flagged.isEmpty()) {
    problem.message = t(QStringLiteral("还有 {p0} 格没填"), {{QStringLiteral("p0"), QString::number(problem.flagged.size())}});
    return problem;
  }
  const std::optional<QString> failure = invites::IdentityService::checkMnemonic(words);
  if (!failure) return std::nullopt;
  problem.message = t(*failure);
  // Matched against the untranslated failure text, since t() may change the very wording this
  // pattern looks for.
  static const QRegularExpression wordNumber(QStringLiteral("第 (\\d+) 个词"));
  const QRegularExpressionMatch match = wordNumber.match(*failure);
  if (match.hasMatch()) {
    // The message counts from 1 and cells from 0, so "第 3 个词" flags cell 2. A number outside the
    // list flags nothing and leaves the message alone.
    const int cell = match.captured(1).toInt() - 1;
    if (cell >= 0 && cell < words.size()) problem.flagged.insert(cell);
  }
  return problem;
}

}  // namespace velaro::app
