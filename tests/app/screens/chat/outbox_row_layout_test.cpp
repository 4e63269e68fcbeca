// The rows of uploads still pending: their size, cells, status line and menu.
#include <gtest/gtest.h>

#include "screens/chat/outbox_row_layout.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using media::OutboxItem;
using media::OutboxState;

// An aspect of std::nullopt stands for an image whose proportions are unknown, which is different
// from the square default.
OutboxItem image(const QString& id, std::optional<double> aspect = 1.0) {
  return {.id = id, .name = id + ".jpg", .mime = "image/jpeg", .size = 2'000'000, .aspect = aspect};
}

// The size of 1536 bytes is chosen to read as a fraction: 1536 / 1024 gives the "1.5 KB" expected
// further down.
OutboxItem file(const QString& id) { return {.id = id, .name = "report.pdf", .mime = "application/pdf", .size = 1536}; }

TEST(OutboxRowLayout, ContentSizeFollowsTheKindAndTheAspect) {
  struct Case {
    const char* name;
    OutboxItem item;
    double width;
    double height;
  };
  // The aspect is width over height. A portrait of 0.5 is 320 high and 320 * 0.5 = 160 wide, a
  // landscape of 2.0 is 240 wide and 240 / 2 = 120 high. Without an aspect the image falls back to
  // 240 by 180.
  const Case cases[] = {{"portrait", image("p", 0.5), 160, 320},   {"landscape", image("l", 2.0), 240, 120},
                        {"square", image("s", 1.0), 240, 240},     {"no aspect", image("n", std::nullopt), 240, 180},
                        {"a file", file("f"), 240, 72}};
  for (const Case& test : cases) {
    const OutboxRowLayout layout = outboxRowLayout({test.item});
    EXPECT_EQ(layout.width, test.width) << test.name;
    EXPECT_EQ(layout.height, test.height) << test.name;
    ASSERT_EQ(layout.cells.size(), 1) << test.name;
  }
}

TEST(OutboxRowLayout, FiveImagesShowFourCellsTheLastCountingTheRest) {
  // Grouping runs first because the layout takes one row, not a loose list. Five images join into
  // a single row, while the three at the end of the test stay apart.
  const QList<chat::OutboxRow> rows =
      chat::groupOutbox({image("1"), image("2"), image("3"), image("4"), image("5")});
  ASSERT_EQ(rows.size(), 1);
  const OutboxRowLayout layout = outboxRowLayout(rows.first());
  ASSERT_EQ(layout.cells.size(), 4);
  EXPECT_EQ(layout.cells[0].width, 119);
  // The count leaves out the image that the fourth cell shows itself: 5 images less 4 cells gives
  // 1.
  EXPECT_EQ(layout.cells[3].more, 1);
  EXPECT_EQ(layout.cells[2].more, 0);
  EXPECT_EQ(chat::groupOutbox({image("1"), image("2"), image("3")}).size(), 3) << "three stay rows of their own";
}

// The status is at least 220 wide but follows wider content: the file keeps its 240, the portrait
// of 160 is raised to 220. The reason follows the failure text only when the item carries an
// error.
TEST(OutboxRowLayout, TheStatusLineSaysSendingOrWhyItFailedAtLeast220Wide) {
  OutboxItem failedFile = file("f");
  failedFile.state = OutboxState::failed;
  OutboxRowLayout layout = outboxRowLayout({failedFile});
  EXPECT_EQ(layout.status, "发送失败");
  EXPECT_EQ(layout.statusWidth, 240);

  OutboxItem portrait = image("p", 0.5);
  portrait.state = OutboxState::failed;
  portrait.error = "网络不可用";
  layout = outboxRowLayout({portrait});
  EXPECT_EQ(layout.status, "发送失败：网络不可用");
  EXPECT_EQ(layout.statusWidth, 220);

  layout = outboxRowLayout({image("q")});
  EXPECT_EQ(layout.status, "发送中…");
  EXPECT_FALSE(layout.failed);
}

TEST(OutboxRowLayout, ProgressShowsAsARingAChipOrAfterTheSize) {
  OutboxItem queued = image("q");
  OutboxItem picture = image("u");
  picture.state = OutboxState::uploading;
  // The percent is cut, not rounded: 42.6 must read "42%", while the ring keeps the exact 0.426.
  picture.progress = 0.426;
  OutboxItem document = file("d");
  document.state = OutboxState::uploading;
  document.progress = 0.5;

  const OutboxCell waiting = outboxRowLayout({queued}).cells.first();
  EXPECT_TRUE(waiting.spinning);
  EXPECT_EQ(waiting.percent, "");
  const OutboxCell uploading = outboxRowLayout({picture}).cells.first();
  EXPECT_FALSE(uploading.spinning);
  EXPECT_DOUBLE_EQ(uploading.progress, 0.426);
  EXPECT_EQ(uploading.percent, "42%");
  const OutboxCell sending = outboxRowLayout({document}).cells.first();
  EXPECT_EQ(sending.percent, "") << "a file shows no chip";
  EXPECT_EQ(sending.sizeText, "1.5 KB · 50%");
  EXPECT_FALSE(sending.controlCentred) << "a low file cell keeps its control at the right";
}

TEST(OutboxRowLayout, TheMenuOnlyForFailedRowsAndDeleteAllTakesPendingItemsToo) {
  OutboxItem failed = image("f");
  failed.state = OutboxState::failed;
  OutboxItem uploading = image("u");
  uploading.state = OutboxState::uploading;
  EXPECT_TRUE(outboxMenu({uploading}).isEmpty());
  // One failed item is enough to give the whole row a menu. Retry then takes just the failed id,
  // while removal takes all four ids in row order. A row of one item gets the label without "全部".
  const chat::OutboxRow mixed{failed, uploading, image("a"), image("b")};
  const QList<MenuEntry> menu = outboxMenu(mixed);
  ASSERT_EQ(menu.size(), 2);
  EXPECT_EQ(menu[0].label, "全部重试");
  EXPECT_EQ(menu[1].label, "全部删除");
  EXPECT_TRUE(menu[1].destructive);
  EXPECT_EQ(outboxMenu({failed})[0].label, "重试");
  EXPECT_EQ(outboxRetryIds(mixed), (QStringList{"f"}));
  EXPECT_EQ(outboxRemoveIds(mixed), (QStringList{"f", "u", "a", "b"}));
}

}  // namespace
}  // namespace velaro::app::testing
