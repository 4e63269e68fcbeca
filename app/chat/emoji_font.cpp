#include "chat/emoji_font.h"

#include <QSyntaxHighlighter>
#include <QTextDocument>

#include "chat/emoji_text.h"

namespace velaro::app {

namespace {

// Formats the emoji of each block as it is laid out.
class EmojiHighlighter : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  void highlightBlock(const QString& text) override {
    const QTextCharFormat emoji = EmojiFont::format();
    int position = 0;
    for (const chat::TextRun& run : chat::emojiRuns(text)) {
      const auto length = static_cast<int>(run.text.size());
      if (run.emoji) setFormat(position, length, emoji);
      position += length;
    }
  }
};

}  // namespace

QTextCharFormat EmojiFont::format() {
  QTextCharFormat format;
  format.setFontFamilies({family});
  format.setFontStyleStrategy(QFont::NoFontMerging);
  return format;
}

void EmojiFont::attach(QQuickTextDocument* document) {
  if (!document) return;
  QTextDocument* text = document->textDocument();
  if (text->findChild<EmojiHighlighter*>(QString(), Qt::FindDirectChildrenOnly)) return;
  new EmojiHighlighter(text);
}

}  // namespace velaro::app
