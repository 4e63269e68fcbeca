/*
 * Formats a text field's blocks from a strike-through flag, its color and a list of bold spans.
 * Each setter returns early on an equal value; the span and done setters otherwise run
 * rehighlight(), which calls highlightBlock() for every block. The text itself is not changed.
 */
#include "screens/favorites/note_bold_highlighter.h"

#include <QTextDocument>
#include <algorithm>

namespace velaro::app {

NoteBoldHighlighter::NoteBoldHighlighter(QObject* parent) : QSyntaxHighlighter(parent) {}

void NoteBoldHighlighter::setDocument(QQuickTextDocument* document) {
  if (document == quickDocument_) return;
  quickDocument_ = document;
  QSyntaxHighlighter::setDocument(document ? document->textDocument() : nullptr);
  emit documentChanged();
}

void NoteBoldHighlighter::setSpans(const QVariantList& spans) {
  if (spans == spans_) return;
  spans_ = spans;
  rehighlight();
  emit spansChanged();
}

void NoteBoldHighlighter::setDone(bool done) {
  if (done == done_) return;
  done_ = done;
  rehighlight();
  emit doneChanged();
}

void NoteBoldHighlighter::setDoneColor(const QColor& color) {
  if (color == doneColor_) return;
  doneColor_ = color;
  rehighlight();
  emit doneChanged();
}

void NoteBoldHighlighter::highlightBlock(const QString& text) {
  const int offset = currentBlock().position();
  const int length = static_cast<int>(text.size());
  if (done_) {
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    struck.setForeground(doneColor_);
    setFormat(0, length, struck);
  }
  for (const QVariant& span : spans_) {
    const QVariantList ends = span.toList();
    if (ends.size() != 2) continue;
    // Spans count from the start of the document, so the block's offset comes off: in a block of 5
    // characters at 10, span [8, 12] becomes -2 to 2, clamped to 0 to 2.
    const int start = std::clamp(ends[0].toInt() - offset, 0, length);
    const int end = std::clamp(ends[1].toInt() - offset, 0, length);
    if (end <= start) continue;
    // Character by character, as setFormat replaces a whole format: reading the old one first
    // keeps the strike-through set above.
    for (int at = start; at < end; ++at) {
      QTextCharFormat bold = format(at);
      bold.setFontWeight(QFont::Bold);
      setFormat(at, 1, bold);
    }
  }
}

}  // namespace velaro::app

#include "moc_note_bold_highlighter.cpp"
