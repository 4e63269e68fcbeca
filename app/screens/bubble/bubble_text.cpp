/*
 * Changes character formats in a QML text document without touching its characters. Both methods
 * select a range with a cursor and merge a format that holds only the property to change, so other
 * formatting stays.
 */
#include "screens/bubble/bubble_text.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QVariantMap>

#include "chat/emoji_text.h"

namespace velaro::app {

void BubbleText::enlargeEmoji(QQuickTextDocument* document, qreal letterSize) {
  if (!document) return;
  QTextDocument* text = document->textDocument();
  // Positions in the document are those of its plain text: a line break is
  // one block separator, as it is one character in the string.
  const QList<chat::TextRun> runs = chat::emojiRuns(text->toPlainText());
  QTextCharFormat larger;
  QFont font;
  font.setPixelSize(static_cast<int>(letterSize + chat::emojiSizeStep));
  // Only the pixel size set above is carried over, so the letters' family and weight survive the
  // merge.
  larger.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
  QTextCursor cursor(text);
  int position = 0;
  for (const chat::TextRun& run : runs) {
    const auto length = static_cast<int>(run.text.size());
    if (run.emoji) {
      cursor.setPosition(position);
      cursor.setPosition(position + length, QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(larger);
    }
    // Plain runs advance the position too: after 3 letters, an emoji of 2 UTF-16 units covers 3 to
    // 5.
    position += length;
  }
}

void BubbleText::colourRanges(QQuickTextDocument* document, const QVariantList& ranges, const QColor& color) {
  if (!document) return;
  QTextDocument* text = document->textDocument();
  // characterCount() includes the closing block separator: "abc" counts 4, so end is 3. Start 1
  // with length 2 is coloured, start 2 with length 2 is skipped.
  const int end = text->characterCount() - 1;
  QTextCharFormat coloured;
  coloured.setForeground(color);
  QTextCursor cursor(text);
  for (const QVariant& entry : ranges) {
    const QVariantMap range = entry.toMap();
    const int start = range.value(QStringLiteral("start")).toInt();
    const int stop = start + range.value(QStringLiteral("length")).toInt();
    if (start < 0 || stop > end || stop <= start) continue;
    cursor.setPosition(start);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(coloured);
  }
}

}  // namespace velaro::app

#include "moc_bubble_text.cpp"
