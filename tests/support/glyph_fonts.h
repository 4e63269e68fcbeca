#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPair>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QRawFont>
#include <QRectF>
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

// The scene area of the characters [from, from + length) of a one-line text
// item with a document.
inline QRectF sceneAreaOf(QQuickItem& text, int from, int length) {
  QRectF start;
  QRectF end;
  QMetaObject::invokeMethod(&text, "positionToRectangle", Q_RETURN_ARG(QRectF, start), Q_ARG(int, from));
  QMetaObject::invokeMethod(&text, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, from + length));
  return text.mapRectToScene(QRectF(start.topLeft(), QPointF(end.x(), start.bottom())));
}

}  // namespace velaro::testing
