#pragma once

#include <QList>
#include <QString>
#include <functional>

// The centred line a nudge leaves ("我拍了拍…"), drawn from who nudged whom
// so that it follows the current names, and the shake of a nudged avatar.
namespace velaro::app::chat {

// A piece of the line: plain text, or a person's name with their SID.
struct NudgePiece {
  QString text;
  QString sid;  // empty for plain text
  bool isName() const { return !sid.isEmpty(); }
  bool operator==(const NudgePiece&) const = default;
};

using NameOf = std::function<QString(const QString& sid)>;

// With exactly two participants (who nudged, who was nudged) and names to
// give, the localised template cut into text and names in its own order;
// otherwise the stored text as one piece.
QList<NudgePiece> nudgePieces(const QString& storedText, const QList<QString>& participants,
                              const QString& viewerSid, const NameOf& nameOf);

// A line's template cut at each "{pN}" into text and the name of the N-th
// SID of names, in the template's own order.
QList<NudgePiece> templatePieces(const QString& line, const QList<QString>& names, const NameOf& nameOf);

// How long an avatar shakes after a nudge.
inline constexpr qint64 nudgeShakeMs = 450;
// The avatar's turn about its bottom centre, in radians, at progress 0..1:
// two swings dying away.
double nudgeShakeAngle(double progress);

}  // namespace velaro::app::chat
