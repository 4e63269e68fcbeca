#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QQuickTextDocument>
#include <QVariantList>

namespace velaro::app {

// Formatting of a bubble's plain text after it is laid out (QML singleton
// "BubbleText"): the text itself never passes through a rich-text parser.
class BubbleText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // Draws each emoji of the document's text emojiStep pixels larger than the
  // letters' pixel size.
  Q_INVOKABLE static void enlargeEmoji(QQuickTextDocument* document, qreal letterSize);
  // Draws the ranges of the document's text (maps of "start" and "length")
  // in the colour.
  Q_INVOKABLE static void colourRanges(QQuickTextDocument* document, const QVariantList& ranges,
                                       const QColor& color);
};

}  // namespace velaro::app
