/*
 * Builds the nudge line as text and name pieces. nudgePieces picks a template by whether the
 * viewer nudged, was nudged or is neither, and templatePieces cuts its translation at the
 * placeholders, so the order of the names follows the language.
 */
#include "chat/nudge_note.h"

#include <QRegularExpression>
#include <cmath>
#include <numbers>

#include "l10n/localisation.h"

namespace velaro::app::chat {

QList<NudgePiece> nudgePieces(const QString& storedText, const QList<QString>& participants,
                              const QString& viewerSid, const NameOf& nameOf) {
  if (participants.size() != 2 || !nameOf) return {{storedText, {}}};
  const QString& nudger = participants[0];
  const QString& nudged = participants[1];
  QString key;
  QList<QString> names;
  // Someone who nudges themselves takes this branch, as it is tested first.
  if (nudger == viewerSid) {
    key = QStringLiteral("我拍了拍{p0}");
    names = {nudged};
  } else if (nudged == viewerSid) {
    key = QStringLiteral("{p0}拍了拍我");
    names = {nudger};
  } else {
    key = QStringLiteral("{p0}拍了拍{p1}");
    names = {nudger, nudged};
  }
  return templatePieces(t(key), names, nameOf);
}

QList<NudgePiece> templatePieces(const QString& line, const QList<QString>& names, const NameOf& nameOf) {
  static const QRegularExpression placeholder(QStringLiteral("\\{p(\\d)\\}"));
  QList<NudgePiece> pieces;
  qsizetype from = 0;
  for (auto it = placeholder.globalMatch(line); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // "{p0}拍了拍{p1}" gives a name, the text between and a name; the check avoids empty pieces
    // before a placeholder at the start or right after another.
    if (match.capturedStart() > from) pieces.append({line.mid(from, match.capturedStart() - from), {}});
    from = match.capturedEnd();
    const qsizetype index = match.captured(1).toInt();
    // A translation naming a person the line does not have keeps its text.
    if (index < names.size()) {
      pieces.append({nameOf(names[index]), names[index]});
    } else {
      pieces.append({match.captured(), {}});
    }
  }
  if (from < line.size()) pieces.append({line.mid(from), {}});
  return pieces;
}

double nudgeShakeAngle(double progress) {
  // The sine makes two full swings and the last factor shrinks them to nothing: at progress 0.125
  // the angle is 1 * 0.25 * 0.875, about 0.22.
  return std::sin(4 * std::numbers::pi * progress) * 0.25 * (1 - progress);
}

}  // namespace velaro::app::chat
