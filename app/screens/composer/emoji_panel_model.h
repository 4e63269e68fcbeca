#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "runtime/clock.h"
#include "screens/composer/sticker_page_model.h"

// The panel under the composer that stands in for the keyboard: my sticker
// page first, then the eight pages of built-in emoji, a tab per page and a
// backspace key. It edits nothing itself: emoji and backspace go to the
// actions it is given. Each time it is shown it starts afresh on the first
// emoji page.
namespace velaro::app {

struct EmojiPanelActions {
  std::function<void(const QString& emoji)> onEmoji;
  // Deletes one step before the caret.
  std::function<void()> onBackspace;
};

class EmojiPanelModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int page READ page NOTIFY pageChanged)
  Q_PROPERTY(int pageCount READ pageCount CONSTANT)
  Q_PROPERTY(QVariantList tabs READ tabs NOTIFY textsChanged)
  Q_PROPERTY(StickerPageModel* stickers READ stickers CONSTANT)
  Q_PROPERTY(QString backspaceTip READ backspaceTip NOTIFY textsChanged)

 public:
  // The pages in front of the first emoji page: the sticker page.
  static constexpr int kOffset = 1;
  static constexpr qint64 kRepeatAfterMs = 400;
  static constexpr qint64 kRepeatEveryMs = 80;

  // stickers (the sticker page's model) may be null: the page stays empty.
  EmojiPanelModel(EmojiPanelActions actions, StickerPageModel* stickers, QObject* parent = nullptr);
  ~EmojiPanelModel() override;

  // The held backspace repeats on this clock; without one it does not repeat.
  void useClock(Clock& clock) { clock_ = &clock; }

  int page() const { return page_; }
  int pageCount() const;
  // Per tab {"tip", "icon"}: the name of its drawn icon.
  QVariantList tabs() const;
  StickerPageModel* stickers() const { return stickers_; }
  QString backspaceTip() const;
  // The emoji of an emoji page; none for the sticker page.
  Q_INVOKABLE QStringList emojisOf(int page) const;
  // What an emoji page draws: per cell, the text that draws its emoji (the
  // one a tap gives) as one glyph.
  Q_INVOKABLE QStringList glyphsOf(int page) const { return emojiGlyphs(emojisOf(page)); }
  static QStringList emojiGlyphs(const QStringList& emojis);
  // Qt 6.4 splits a sequence at a variation selector right before a joiner,
  // which draws it as two pictures; the font joins the sequence without it.
  static QString glyphOf(const QString& emoji);

  // A tab was pressed: its page shows at once.
  Q_INVOKABLE void selectTab(int page);
  // Swiping brought another page to the centre.
  Q_INVOKABLE void pageShown(int page);
  Q_INVOKABLE void pick(const QString& emoji);
  Q_INVOKABLE void tapBackspace();
  // A long press deletes nothing for 400 ms, then one step every 80 ms
  // until it ends.
  Q_INVOKABLE void holdBackspace();
  Q_INVOKABLE void releaseBackspace();
  bool holding() const { return holding_; }
  // The panel went off screen: the held key lets go, a multi-select send
  // stops before its next sticker, and the next showing starts afresh.
  Q_INVOKABLE void closed();

 signals:
  void pageChanged();
  void textsChanged();
  // The pager must jump to the page without animating.
  void jumpRequested(int page);

 private:
  void setPage(int page);
  void backspace();

  EmojiPanelActions actions_;
  StickerPageModel* stickers_;
  Clock* clock_ = nullptr;
  int page_ = kOffset;
  // Split on first use, kept for the panel's life.
  mutable std::optional<QList<QStringList>> emojis_;
  bool holding_ = false;
  Timer repeat_;
};

}  // namespace velaro::app
