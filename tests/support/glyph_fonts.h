#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPair>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace velaro::testing {

// The font families that draw the characters [from, from + length) of the
// first paragraph of a text item with a document (TextEdit, TextArea), one
// per run of glyphs, with the run's glyph count.
inline QList<QPair<QString, qsizetype>> fontsOf(const QQuickItem& text, int from, int length) {
  const QTextDocument* document = text.property("textDocument").value<QQuickTextDocument*>()->textDocument();
  QList<QPair<QString, qsizetype>> fonts;
  for (const QGlyphRun& run : document->firstBlock().layout()->glyphRuns(from, length))
    fonts.append({run.rawFont().familyName(), run.glyphIndexes().size()});
  return fonts;
}

}  // namespace velaro::testing
