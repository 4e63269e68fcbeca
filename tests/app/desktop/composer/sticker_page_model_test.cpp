/*
 * Feeds the sticker page model from a list the test owns, a picture loader and a send function,
 * then counts the row signals after the list changes. The model reads the list through a function
 * and takes up a change on refresh(). The loader finishes without suspending, so the pictures can
 * be checked without waiting.
 */
#include "desktop/composer/sticker_page_model.h"

#include <gtest/gtest.h>

#include "support/qt_await.h"

// The sticker page follows my sticker list row by row, never by a reset.
namespace velaro::app {
namespace {

models::StickerItem sticker(const char* id) { return {.id = id, .mime = "image/png", .hash = id}; }

QStringList idsOf(const StickerPageModel& page) {
  QStringList ids;
  for (int row = 0; row < page.rowCount(); ++row) {
    ids.append(page.data(page.index(row), StickerPageModel::StickerIdRole).toString());
  }
  return ids;
}

TEST(StickerPageModel, RowsFollowTheListByIdAndPicturesArriveInPlace) {
  QList<models::StickerItem> list{sticker("a"), sticker("b"), sticker("c")};
  QList<QString> sent;
  // The functions capture list and sent by reference, so both are declared before the page.
  StickerPageModel page(
      [&] { return list; },
      [](models::StickerItem item) -> QCoro::Task<std::optional<QByteArray>> {
        if (item.id == "b") co_return std::nullopt;  // unreadable: an empty cell
        co_return QByteArray("PNG-") + item.id.toLatin1();
      },
      [&](const models::StickerItem& item) { sent.append(item.id); });
  EXPECT_EQ(idsOf(page), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(page.title(), "我的表情 3/300");
  EXPECT_EQ(page.data(page.index(0), StickerPageModel::SourceRole).toString(),
            "data:image/png;base64," + QByteArray("PNG-a").toBase64());
  EXPECT_EQ(page.data(page.index(1), StickerPageModel::SourceRole).toString(), "");

  int resets = 0, inserts = 0, moves = 0, removals = 0;
  // Connected after the first fill, so only the changes made by refresh() are counted.
  QObject::connect(&page, &QAbstractItemModel::modelReset, [&] { ++resets; });
  QObject::connect(&page, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
  QObject::connect(&page, &QAbstractItemModel::rowsMoved, [&] { ++moves; });
  QObject::connect(&page, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
  // From a, b, c, removing b leaves a, c, inserting d gives d, a, c, and moving c up gives d, c,
  // a: one signal of each kind.
  list = {sticker("d"), sticker("c"), sticker("a")};  // d added, c moved up, b removed
  page.refresh();
  EXPECT_EQ(idsOf(page), (QStringList{"d", "c", "a"}));
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserts, 1);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(removals, 1);
  // The picture of a follows it from row 0 to row 2.
  EXPECT_EQ(page.data(page.index(2), StickerPageModel::SourceRole).toString(),
            "data:image/png;base64," + QByteArray("PNG-a").toBase64());

  page.send(1);
  page.send(7);  // no such row
  EXPECT_EQ(sent, QList<QString>{"c"});
}

}  // namespace
}  // namespace velaro::app
