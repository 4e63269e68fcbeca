/*
 * Checks the numbers behind three shared elements without showing a window: a swipe row's open
 * state, the dashes of a rounded outline and the size of a QR matrix. Only the swipe rows share
 * state, the one row behind the static SwipeRowState::open(), so opening a row reaches into
 * another.
 */
#include <gtest/gtest.h>

#include <QPainterPath>

#include "chat/dashed_border_item.h"
#include "chat/swipe_row_state.h"
#include "screens/cards/qr_matrix.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

TEST(SwipeRow, AFlingDecidesByItsDirectionASlowReleaseByHalfTheStrip) {
  struct Row {
    const char* what;
    bool rtl;
    qreal drag;
    qreal velocity;
    bool open;
  };
  // With a 240 wide strip, a drag of -120 gives exactly 0.5, which closes, while -130 passes half
  // and opens. A velocity of 400 overrides the distance either way, and right to left turns the
  // signs round.
  for (const Row row : {Row{"half and slow closes", false, -120, 0, false}, Row{"more than half opens", false, -130, 0, true},
                        Row{"a quick fling left opens", false, -5, -400, true},
                        Row{"a quick fling right closes", false, -230, 400, false},
                        Row{"mirrored: a swipe right opens", true, 130, 0, true},
                        Row{"mirrored fling", true, 5, 400, true}}) {
    SwipeRowState swipe;
    swipe.setExtraActions(2);
    swipe.setRightToLeft(row.rtl);
    EXPECT_EQ(swipe.stripWidth(), 240);
    swipe.drag(row.drag);
    if (std::string_view(row.what) == "half and slow closes") {
      EXPECT_DOUBLE_EQ(swipe.value(), 0.5);
    }
    swipe.end(row.velocity);
    EXPECT_EQ(swipe.value(), row.open ? 1 : 0) << row.what;
    EXPECT_EQ(swipe.isOpen(), row.open) << row.what;
  }
}

TEST(SwipeRow, OneRowIsOpenAtATimeAndAGoneRowLeavesNoneOpen) {
  SwipeRowState first;
  auto second = std::make_unique<SwipeRowState>();
  first.openRow();
  second->openRow();
  EXPECT_EQ(first.value(), 0) << "opening B closes A";
  EXPECT_EQ(SwipeRowState::open(), second.get());
  first.close();
  EXPECT_EQ(SwipeRowState::open(), second.get()) << "closing a closed row leaves the open one";
  second.reset();
  EXPECT_EQ(SwipeRowState::open(), nullptr);
}

// The sides keep 48 - 2 * 12 = 24 each, so the outline is about 96 + 75.4 = 171.4 long. A dash
// every 7 from 0 puts the 25th at 168.
TEST(DashedBorder, ASquareOf48WithRadius12Takes25Dashes) {
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0, 0, 48, 48), DashedBorderItem::kRadius, DashedBorderItem::kRadius);
  EXPECT_NEAR(outline.length(), 4 * 24 + 2 * M_PI * 12, 0.5);
  const QList<qreal> starts = DashedBorderItem::dashStarts(outline.length());
  EXPECT_EQ(starts.size(), 25);
  EXPECT_EQ(starts.last(), 168);
}

// A QR code has 17 + 4 * version modules a side: 21 for version 1, 73 for version 14.
TEST(AvatarQr, AShortTextIsStillDrawnAtVersion14) {
  EXPECT_EQ(QrMatrix::encode("im://x").size, 21) << "version 1 on its own";
  EXPECT_EQ(QrMatrix::encode("im://x", 14).size, 73) << "version 14 under an avatar";
  EXPECT_GT(QrMatrix::encode(QString(300, QChar('a')), 14).size, 73) << "a longer text takes what it needs";
}

}  // namespace
}  // namespace velaro::app::testing
