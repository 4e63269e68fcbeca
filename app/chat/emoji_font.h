#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QQuickTextDocument>
#include <QTextCharFormat>
#include <QTextLayout>

namespace velaro::app {

// The colour font of the emoji in texts (QML singleton "EmojiFont"). Left to
// font fallback, Qt takes some emoji from letter fonts in outline and splits
// joined sequences where a variation selector falls to another font; so each
// emoji is drawn in the colour font alone, and everything else in the text's
// own font (a lone digit, "#" or "*" included).
class EmojiFont : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  static inline const QString family = QStringLiteral("Noto Color Emoji");

  // The format of an emoji's characters: the colour font, no fallback.
  static QTextCharFormat format();
  // Where the emoji of one paragraph of text are, in that format.
  static QList<QTextLayout::FormatRange> ranges(const QString& paragraph);

  // Draws the emoji of the document in the colour font from now on, as it is
  // edited too. Only the layout changes: the text and its undo steps do not.
  Q_INVOKABLE static void attach(QQuickTextDocument* document);

  // The first line of the text as it fits in the width when drawn in the
  // font with its emoji in the colour font: whole, or cut after a whole
  // character and ended with "…" (as is a text of more lines).
  Q_INVOKABLE static QString elided(const QString& text, const QFont& font, qreal width);
  // The width of that line when nothing cuts it.
  Q_INVOKABLE static qreal lineWidth(const QString& text, const QFont& font);
};

}  // namespace velaro::app
