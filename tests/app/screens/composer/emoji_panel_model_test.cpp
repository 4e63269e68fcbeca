#include "screens/composer/emoji_panel_model.h"

#include <gtest/gtest.h>

#include <QTextBoundaryFinder>

#include "app/screens/scripted_ui_host.h"
#include "chat/emoji_catalog.h"
#include "chat/emoji_text.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/composer_model.h"
#include "scripted_sheets.h"

// The emoji panel: its built-in emoji, its pages and tabs, the held
// backspace, and what it does to the composer's field.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

int clustersIn(const QString& text) {
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  int clusters = 0;
  while (graphemes.toNextBoundary() > 0) ++clusters;
  return clusters;
}

TEST(EmojiCatalog, EveryPieceIsOneEmojiAndTheCategoriesKeepTheirOrder) {
  const QList<chat::EmojiCategory>& categories = chat::emojiCategories();
  QStringList labels;
  QList<qsizetype> counts;
  for (const chat::EmojiCategory& category : categories) {
    labels.append(category.label);
    const QStringList emojis = category.emojis();
    counts.append(emojis.size());
    for (const QString& emoji : emojis) {
      // A joined, keycap or flag sequence falling apart would be two here.
      EXPECT_EQ(clustersIn(emoji), 1) << category.label.toStdString() << ": " << emoji.toStdString();
      EXPECT_TRUE(chat::isEmojiCluster(emoji)) << emoji.toStdString();
    }
  }
  EXPECT_EQ(labels, (QStringList{"笑脸和人物", "动物和自然", "食物和饮料", "活动", "旅行和地点", "物品", "符号", "旗帜"}));
  EXPECT_EQ(counts, (QList<qsizetype>{242, 195, 123, 96, 128, 217, 279, 57}));

  const QStringList smileys = categories[0].emojis();
  EXPECT_EQ(smileys.first(), "😀");
  EXPECT_TRUE(smileys.contains(QStringLiteral("😶\u200d🌫️")));
  EXPECT_TRUE(categories[6].emojis().contains(QStringLiteral("#️⃣")));
  EXPECT_TRUE(categories[6].emojis().contains(QStringLiteral("❤️\u200d🔥")));
  EXPECT_EQ(categories[7].emojis().last(), "🇪🇺");
  EXPECT_TRUE(categories[7].emojis().contains(QStringLiteral("🏳️\u200d🌈")));
}

class EmojiPanelTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  QStringList picked;
  int backspaces = 0;
  EmojiPanelModel panel{{.onEmoji = [this](const QString& emoji) { picked.append(emoji); },
                         .onBackspace = [this] { ++backspaces; }},
                        nullptr};
};

TEST_F(EmojiPanelTest, OpensOnTheFirstEmojiPageAndFollowsTabsAndSwipes) {
  EXPECT_EQ(panel.page(), 1);
  ASSERT_EQ(panel.pageCount(), 9);
  const QVariantList tabs = panel.tabs();
  ASSERT_EQ(tabs.size(), 9);
  EXPECT_EQ(tabs[0].toMap()["tip"], "我的表情");
  EXPECT_EQ(tabs[1].toMap()["tip"], "笑脸和人物");
  EXPECT_EQ(tabs[8].toMap()["tip"], "旗帜");
  for (const QVariant& tab : tabs) EXPECT_NE(tab.toMap()["icon"], QString()) << tab.toMap()["tip"].toString().toStdString();
  EXPECT_TRUE(panel.emojisOf(0).isEmpty());  // the sticker page
  EXPECT_EQ(panel.emojisOf(1).size(), 242);
  EXPECT_EQ(panel.emojisOf(8).size(), 57);
  EXPECT_TRUE(panel.emojisOf(9).isEmpty());
  // A tap gives the emoji as written; its cell draws it joined.
  EXPECT_EQ(panel.emojisOf(8).at(4), QStringLiteral("🏳️\u200d🌈"));
  EXPECT_EQ(panel.glyphsOf(8).at(4), QStringLiteral("🏳\u200d🌈"));
  EXPECT_EQ(EmojiPanelModel::glyphOf(QStringLiteral("#️⃣")), QStringLiteral("#️⃣"));

  QList<int> jumps;
  QObject::connect(&panel, &EmojiPanelModel::jumpRequested, [&](int page) { jumps.append(page); });
  panel.selectTab(0);
  EXPECT_EQ(panel.page(), 0);
  panel.pageShown(4);  // a swipe: the pager is there already
  EXPECT_EQ(panel.page(), 4);
  panel.selectTab(12);
  EXPECT_EQ(panel.page(), 4);
  EXPECT_EQ(jumps, QList<int>{0});

  panel.closed();  // the next showing opens on the first emoji page again
  EXPECT_EQ(panel.page(), 1);

  panel.pick(panel.emojisOf(7).at(panel.emojisOf(7).indexOf(QStringLiteral("#️⃣"))));
  EXPECT_EQ(picked, QStringList{"#️⃣"});
}

TEST_F(EmojiPanelTest, AHeldBackspaceWaitsThenRepeatsUntilReleased) {
  panel.useClock(clock);
  panel.tapBackspace();
  EXPECT_EQ(backspaces, 1);

  panel.holdBackspace();
  clock.advance(399);
  EXPECT_EQ(backspaces, 1);
  clock.advance(1);
  EXPECT_EQ(backspaces, 2);
  clock.advance(79);
  EXPECT_EQ(backspaces, 2);
  clock.advance(1);
  EXPECT_EQ(backspaces, 3);
  clock.advance(160);
  EXPECT_EQ(backspaces, 5);
  panel.releaseBackspace();
  clock.advance(1'000);
  EXPECT_EQ(backspaces, 5);

  // The panel going away lets go too.
  panel.holdBackspace();
  panel.closed();
  clock.advance(1'000);
  EXPECT_EQ(backspaces, 5);

  // Let go before the first step: nothing at all.
  panel.holdBackspace();
  clock.advance(300);
  panel.releaseBackspace();
  clock.advance(1'000);
  EXPECT_EQ(backspaces, 5);
}

TEST(EmojiPanelOfTheComposer, InsertsAtTheSelectionAndDeletesWholeEmoji) {
  VirtualClock clock;
  testing::ScriptedUiHost ui;
  testing::ScriptedSheets sheets;
  ComposerModel composer({}, {}, sheets, ui, [](const QString&, double, bool) { return 0.0; });
  composer.useClock(clock);
  EmojiPanelModel& panel = *composer.emojiPanel();

  composer.textEdited("ab");
  panel.pick("😀");  // the field reported no selection yet: at the end
  EXPECT_EQ(composer.text(), "ab😀");
  composer.setSelection(1, 1);
  panel.pick("🇨🇳");
  panel.pick("#️⃣");
  EXPECT_EQ(composer.text(), "a🇨🇳#️⃣b😀");
  panel.tapBackspace();  // the keycap goes as one
  EXPECT_EQ(composer.text(), "a🇨🇳b😀");
  composer.setSelection(0, 1);
  panel.pick("😶\u200d🌫️");
  EXPECT_EQ(composer.text(), "😶\u200d🌫️🇨🇳b😀");

  composer.setSelection(static_cast<int>(composer.text().size()), static_cast<int>(composer.text().size()));
  panel.holdBackspace();
  clock.advance(400 + 80 * 3);
  EXPECT_EQ(composer.text(), "");
  clock.advance(80);  // nothing left: nothing happens
  EXPECT_EQ(composer.text(), "");
  panel.releaseBackspace();
}

}  // namespace
}  // namespace velaro::app
