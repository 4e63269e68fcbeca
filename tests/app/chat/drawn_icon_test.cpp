// The drawn icons: every drawing stays inside its grid, and the filled form
// keeps its inner marks visible by cutting them out.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chat/drawn_icon_item.h"
#include "chat/drawn_icon_paths.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// A stroke beyond the grid, less half the pen, is cut at the item's edge.
TEST(DrawnIcons, EveryDrawingLiesInsideItsGrid) {
  const QRectF inside(kIconPen / 2, kIconPen / 2, kIconGrid - kIconPen, kIconGrid - kIconPen);
  for (const char* name : {"edit", "copy", "reply", "favorite", "pin", "recall", "delete", "contacts", "calls",
                           "messages", "logo", "link", "paste", "paste-all", "used", "lifetime", "callback", "share",
                           "clear"}) {
    SCOPED_TRACE(name);
    const IconDrawing drawing = iconDrawing(QString::fromLatin1(name));
    ASSERT_FALSE(drawing.empty());
    EXPECT_TRUE(inside.contains(drawing.lines.boundingRect())) << "the shape";
    for (const QPainterPath& details : {drawing.marks, drawing.spots}) {
      if (!details.isEmpty()) {
        EXPECT_TRUE(inside.contains(details.boundingRect())) << "its details";
      }
    }
  }
  EXPECT_TRUE(iconDrawing(QStringLiteral("forward")).empty()) << "that action keeps its glyph";
  DrawnIconItem item;
  item.setName(QStringLiteral("forward"));
  EXPECT_FALSE(item.isDrawn());
}

// The messages tab: the outline leaves the bubble empty and draws its dots;
// filled, the bubble is ink and the dots are holes in it.
TEST(DrawnIcons, TheFilledFormCutsItsMarksOut) {
  const auto render = [](bool filled) {
    DrawnIconItem item;
    item.setName(QStringLiteral("messages"));
    item.setColor(Qt::black);
    item.setFilled(filled);
    item.setSize(QSizeF(48, 48));
    QImage picture(48, 48, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    item.paint(&painter);
    return picture;
  };
  const QPoint dot(24, 22);   // the middle dot, at (12, 10.8) of the grid
  const QPoint body(20, 28);  // inside the bubble, below the dots
  const QImage outline = render(false);
  EXPECT_GT(outline.pixelColor(dot).alpha(), 200);
  EXPECT_EQ(outline.pixelColor(body).alpha(), 0);
  const QImage filled = render(true);
  EXPECT_EQ(filled.pixelColor(dot).alpha(), 0);
  EXPECT_EQ(filled.pixelColor(body).alpha(), 255);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
