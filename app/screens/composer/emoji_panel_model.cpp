/*
 * Serves the panel's pages and passes picked emoji and deletions to the given actions. Page 0 is
 * the sticker page, so an emoji page's category is its number minus kOffset. Tab presses and
 * swipes both end in setPage, but only a tab press also makes the pager jump. A held backspace
 * uses one timer for the delay and then another for the repeats, both kept in repeat_.
 */
#include "screens/composer/emoji_panel_model.h"

#include <QVariantMap>

#include "chat/emoji_catalog.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// The drawn icon of each tab, outlined and filled while selected: the
// sticker tab shares the symbol of "添加到表情", the smileys that of the
// composer's emoji button, the flags that of "举报".
constexpr const char* kTabIcons[] = {
    "sticker", "smiley", "nature", "food", "activity", "travel", "objects", "symbols", "report",
};

}  // namespace

EmojiPanelModel::EmojiPanelModel(EmojiPanelActions actions, StickerPageModel* stickers, QObject* parent)
    : QObject(parent), actions_(std::move(actions)), stickers_(stickers) {
  // The tabs and the backspace tip are translated when read, so this signal is what makes them be
  // read again.
  followLanguage(this, &EmojiPanelModel::textsChanged);
}

// The timer callbacks capture this, so the repeat is stopped before the members go.
EmojiPanelModel::~EmojiPanelModel() { releaseBackspace(); }

int EmojiPanelModel::pageCount() const { return kOffset + static_cast<int>(chat::emojiCategories().size()); }

QVariantList EmojiPanelModel::tabs() const {
  QVariantList list;
  const QList<chat::EmojiCategory>& categories = chat::emojiCategories();
  for (int page = 0; page < pageCount(); ++page) {
    const QString tip = page < kOffset ? t(QStringLiteral("我的表情")) : t(categories[page - kOffset].label);
    // kTabIcons is indexed without a bounds check: its nine names allow the sticker page and at
    // most eight categories.
    list.append(QVariantMap{{QStringLiteral("tip"), tip},
                            {QStringLiteral("icon"), QString::fromLatin1(kTabIcons[page])}});
  }
  return list;
}

QString EmojiPanelModel::backspaceTip() const { return t(QStringLiteral("删除")); }

QStringList EmojiPanelModel::emojisOf(int page) const {
  if (!emojis_) {
    QList<QStringList> split;
    for (const chat::EmojiCategory& category : chat::emojiCategories()) split.append(category.emojis());
    emojis_ = std::move(split);
  }
  const int at = page - kOffset;
  // The sticker page gives -1 and thus an empty list, as does a page past the last category.
  return at >= 0 && at < emojis_->size() ? emojis_->at(at) : QStringList();
}

QStringList EmojiPanelModel::emojiGlyphs(const QStringList& emojis) {
  QStringList glyphs;
  glyphs.reserve(emojis.size());
  for (const QString& emoji : emojis) glyphs.append(glyphOf(emoji));
  return glyphs;
}

QString EmojiPanelModel::glyphOf(const QString& emoji) {
  // Only a selector directly before a joiner goes: U+2764 U+FE0F U+200D U+1F525 loses its U+FE0F,
  // while a selector at the end stays. The change is made on a copy.
  return QString(emoji).replace(QStringLiteral("\uFE0F\u200D"), QStringLiteral("\u200D"));
}

void EmojiPanelModel::setPage(int page) {
  if (page < 0 || page >= pageCount() || page == page_) return;
  page_ = page;
  emit pageChanged();
}

void EmojiPanelModel::selectTab(int page) {
  if (page < 0 || page >= pageCount()) return;
  setPage(page);
  // Sent even when the page was already current and setPage did nothing.
  emit jumpRequested(page);
}

void EmojiPanelModel::pageShown(int page) { setPage(page); }

void EmojiPanelModel::pick(const QString& emoji) {
  if (actions_.onEmoji && !emoji.isEmpty()) actions_.onEmoji(emoji);
}

void EmojiPanelModel::backspace() {
  if (actions_.onBackspace) actions_.onBackspace();
}

void EmojiPanelModel::tapBackspace() { backspace(); }

void EmojiPanelModel::holdBackspace() {
  // Without a clock holding_ stays false and the long press deletes nothing.
  if (holding_ || !clock_) return;
  holding_ = true;
  repeat_ = clock_->startTimer(kRepeatAfterMs, [this] {
    if (!holding_) return;
    backspace();
    // Checked again because the action just run may have released the key. Deletions come at 400
    // ms, 480 ms, 560 ms and so on.
    if (holding_) repeat_ = clock_->startRepeating(kRepeatEveryMs, [this] {
      if (holding_) backspace();
    });
  });
}

void EmojiPanelModel::releaseBackspace() {
  holding_ = false;
  repeat_.cancel();
}

void EmojiPanelModel::closed() {
  releaseBackspace();
  // kOffset is also the number of the first emoji page.
  setPage(kOffset);
  if (stickers_) stickers_->reset();
}

}  // namespace velaro::app

#include "moc_emoji_panel_model.cpp"
