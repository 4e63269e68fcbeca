#include "chat/emoji_font.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <vector>

#include "chat/emoji_text.h"

namespace velaro::app {

namespace {

// Keeps the emoji of each paragraph of a document in the colour font as it
// changes. Unlike a QSyntaxHighlighter, which skips the changes made before
// its first pass in the event loop, it formats every change at once.
class EmojiFormatter : public QObject {
 public:
  static inline const QString name = QStringLiteral("emoji-formatter");

  explicit EmojiFormatter(QTextDocument* document) : QObject(document), document_(document) {
    setObjectName(name);
    connect(document, &QTextDocument::contentsChange, this, &EmojiFormatter::format);
    format(0, 0, document->characterCount());
  }

 private:
  void format(int from, int /*removed*/, int added) {
    if (formatting_) return;
    formatting_ = true;
    const QTextBlock last = document_->findBlock(from + added);
    for (QTextBlock block = document_->findBlock(from); block.isValid(); block = block.next()) {
      const QList<QTextLayout::FormatRange> ranges = EmojiFont::ranges(block.text());
      if (block.layout()->formats() != ranges) {
        block.layout()->setFormats(ranges);
        document_->markContentsDirty(block.position(), block.length());
      }
      if (block == last) break;
    }
    formatting_ = false;
  }

  QTextDocument* document_;
  bool formatting_ = false;
};

// A text laid out as one line as it is drawn, its emoji in the colour font.
class OneLine {
 public:
  OneLine(const QString& text, const QFont& font) : layout_(text, font) {
    layout_.setFormats(EmojiFont::ranges(text));
    layout_.beginLayout();
    line_ = layout_.createLine();
    layout_.endLayout();
  }
  qreal width() const { return line_.naturalTextWidth(); }

 private:
  QTextLayout layout_;
  QTextLine line_;
};

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

}  // namespace

QTextCharFormat EmojiFont::format() {
  QTextCharFormat format;
  format.setFontFamilies({family});
  format.setFontStyleStrategy(QFont::NoFontMerging);
  return format;
}

QList<QTextLayout::FormatRange> EmojiFont::ranges(const QString& paragraph) {
  QList<QTextLayout::FormatRange> ranges;
  const QTextCharFormat emoji = format();
  int position = 0;
  for (const chat::TextRun& run : chat::emojiRuns(paragraph)) {
    const auto length = static_cast<int>(run.text.size());
    if (run.emoji) ranges.append({position, length, emoji});
    position += length;
  }
  return ranges;
}

void EmojiFont::attach(QQuickTextDocument* document) {
  if (!document) return;
  QTextDocument* text = document->textDocument();
  if (text->findChild<QObject*>(EmojiFormatter::name, Qt::FindDirectChildrenOnly)) return;
  new EmojiFormatter(text);
}

QString EmojiFont::elided(const QString& text, const QFont& font, qreal width) {
  const auto lineEnd = std::find_if(text.cbegin(), text.cend(), isLineBreak) - text.cbegin();
  const QString line = text.left(lineEnd);
  const OneLine laidOut(line, font);
  if (lineEnd == text.size() && laidOut.width() <= width) return line;

  const QString ellipsis = QStringLiteral("…");
  const qreal room = width - QFontMetricsF(font).horizontalAdvance(ellipsis);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
  std::vector<qsizetype> ends;
  for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) ends.push_back(end);
  // The widths of the line's starts laid out alone: a cursor's x in the
  // whole line says nothing of them once the line runs right to left.
  const auto wider = std::partition_point(ends.begin(), ends.end(), [&](qsizetype end) {
    return OneLine(line.left(end), font).width() <= room;
  });
  return line.left(wider == ends.begin() ? 0 : *(wider - 1)) + ellipsis;
}

qreal EmojiFont::lineWidth(const QString& text, const QFont& font) {
  return OneLine(elided(text, font, std::numeric_limits<qreal>::max()), font).width();
}

}  // namespace velaro::app

#include "moc_emoji_font.cpp"
