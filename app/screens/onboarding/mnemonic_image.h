#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace velaro::app {

// Where each part of the recovery-phrase image goes, in image pixels: texts
// are placed by the top-left corner of their box.
struct MnemonicImageLayout {
  struct Tile {
    QRectF box;
    QPointF number;
    QPointF word;
  };
  int width = 0;
  int height = 0;
  QPointF title;
  std::optional<QPointF> note;
  QList<Tile> tiles;
  QPointF warning;
};

MnemonicImageLayout mnemonicImageLayout(qsizetype wordCount, bool hasNote);

// The numbered words in three columns under the title and the note, with the
// warning below them, as PNG bytes.
QByteArray renderMnemonicImage(const QList<QString>& words, const QString& note);

}  // namespace velaro::app
