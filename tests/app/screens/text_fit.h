#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <algorithm>

// What a person sees of the texts on a screen: texts cut off, running out of
// the window, or lying on other texts.
namespace velaro::app::testing {

// A text on screen that does not fit where it is shown.
struct MisfitText {
  QString objectName;
  QString text;
  QString why;
};

inline bool shownOnScreen(const QQuickItem* item) { return item->isVisible() && item->opacity() > 0; }

inline bool isShownText(const QQuickItem* item) {
  return item->inherits("QQuickText") && !item->property("text").toString().isEmpty() && item->width() > 0;
}

// Texts elided, wider or taller than the place they were given, or given
// none at all (a mirrored anchor that crossed its other end).
inline QList<MisfitText> misfits(QQuickItem* from) {
  QList<MisfitText> found;
  if (!shownOnScreen(from)) return found;
  const bool text = from->inherits("QQuickText") && !from->property("text").toString().isEmpty();
  if (text && from->width() <= 0 && from->implicitWidth() > 0) {
    found.append({from->objectName(), from->property("text").toString(), "has no room"});
  }
  if (from->width() <= 0) return found;
  if (isShownText(from)) {
    const bool wraps = from->property("wrapMode").toInt() != 0;
    const bool elided = from->property("truncated").toBool();
    const bool wider = from->property("contentWidth").toReal() > from->width() + 1;
    const bool taller = wraps && from->property("contentHeight").toReal() > from->height() + 1;
    if (elided || wider || taller) found.append({from->objectName(), from->property("text").toString(), "is cut"});
  }
  for (QQuickItem* child : from->childItems()) found += misfits(child);
  return found;
}

// Where the text's glyphs are drawn, in the window.
inline QRectF drawnRect(const QQuickItem* text) {
  const qreal width = std::min<qreal>(text->property("contentWidth").toReal(), text->width());
  const qreal height = std::min<qreal>(text->property("contentHeight").toReal(), text->height());
  const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
  const int vertical = text->property("verticalAlignment").toInt();
  const qreal x = horizontal & Qt::AlignRight ? text->width() - width
                  : horizontal & Qt::AlignHCenter ? (text->width() - width) / 2
                                                  : 0;
  const qreal y = vertical & Qt::AlignBottom ? text->height() - height
                  : vertical & Qt::AlignVCenter ? (text->height() - height) / 2
                                                : 0;
  return text->mapRectToScene(QRectF(x, y, width, height));
}

// How far the text's glyphs begin from its box's start edge (the right one
// when mirrored); 0 when the text starts where a reader looks first.
inline qreal gapAtTheStart(const QQuickItem* text, bool rightToLeft) {
  const QRectF drawn = drawnRect(text);
  const QRectF room = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
  return rightToLeft ? room.right() - drawn.right() : drawn.left() - room.left();
}

inline void collectTexts(QQuickItem* from, QList<QQuickItem*>& texts) {
  if (!shownOnScreen(from)) return;
  if (isShownText(from)) texts.append(from);
  for (QQuickItem* child : from->childItems()) collectTexts(child, texts);
}

// Texts under the item that run out of the window's width, or of whom more
// than a quarter lies on another text.
inline QList<MisfitText> misplaced(QQuickItem* from, qreal windowWidth) {
  QList<MisfitText> found;
  QList<QQuickItem*> texts;
  collectTexts(from, texts);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QRectF drawn = drawnRect(texts[i]);
    const QString text = texts[i]->property("text").toString();
    if (drawn.left() < -1 || drawn.right() > windowWidth + 1)
      found.append({texts[i]->objectName(), text, "runs out of the window"});
    for (qsizetype j = i + 1; j < texts.size(); ++j) {
      const QRectF other = drawnRect(texts[j]);
      const QRectF both = drawn.intersected(other);
      const qreal smaller = std::min(drawn.width() * drawn.height(), other.width() * other.height());
      if (!both.isEmpty() && both.width() * both.height() > smaller / 4) {
        found.append({texts[i]->objectName(), text,
                      "lies on \"" + texts[j]->property("text").toString() + "\" (" + texts[j]->objectName() + ")"});
      }
    }
  }
  return found;
}

}  // namespace velaro::app::testing
