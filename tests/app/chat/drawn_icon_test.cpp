// The drawn icons: every drawing stays inside its grid, the filled form
// keeps its inner marks visible by cutting them out and leaves open strokes
// unfilled. All of them, outline and filled, go to one picture in screens/.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "chat/drawn_icon_item.h"
#include "chat/drawn_icon_paths.h"
#include "chat/drawn_icon_shapes.h"
#include "support/build_paths.h"
#include "support/inked_pixels.h"
#include "support/quick_find.h"
#include "ui/app_theme.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

constexpr int kSize = 48;

QImage render(const QString& name, bool filled) {
  DrawnIconItem item;
  item.setName(name);
  item.setColor(Qt::black);
  item.setFilled(filled);
  item.setSize(QSizeF(kSize, kSize));
  QImage picture(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  item.paint(&painter);
  return picture;
}

// By its edges: a straight line's box has no width or height, which
// QRectF::contains refuses.
bool within(const QRectF& outer, const QRectF& box) {
  return box.left() >= outer.left() && box.right() <= outer.right() && box.top() >= outer.top() &&
         box.bottom() <= outer.bottom();
}

// A stroke beyond the grid, less half the pen, is cut at the item's edge.
TEST(DrawnIcons, EveryDrawingLiesInsideItsGridAndIsDrawn) {
  const QRectF inside(kIconPen / 2, kIconPen / 2, kIconGrid - kIconPen, kIconGrid - kIconPen);
  const QStringList names = drawnIconNames();
  QImage sheet(kSize * 2 * 8, kSize * ((names.size() + 7) / 8), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::white);
  QPainter onSheet(&sheet);
  for (int at = 0; at < names.size(); ++at) {
    const QString& name = names[at];
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(names.count(name), 1) << "one drawing a name";
    const IconDrawing drawing = iconDrawing(name);
    ASSERT_FALSE(drawing.empty());
    EXPECT_TRUE(within(inside, drawing.lines.boundingRect())) << "the shape";
    for (const QPainterPath& details : {drawing.marks, drawing.spots}) {
      if (!details.isEmpty()) {
        EXPECT_TRUE(within(inside, details.boundingRect())) << "its details";
      }
    }
    for (const bool filled : {false, true}) {
      const QImage picture = render(name, filled);
      onSheet.drawImage(QPoint((at % 8) * 2 * kSize + (filled ? kSize : 0), at / 8 * kSize), picture);
    }
  }
  onSheet.end();
  QDir().mkpath(velaro::testing::screensDir());
  EXPECT_TRUE(sheet.save(QDir(velaro::testing::screensDir()).filePath(QStringLiteral("drawn-icons.png"))));
  EXPECT_TRUE(iconDrawing(QStringLiteral("forward")).empty()) << "that action keeps its glyph";
  DrawnIconItem item;
  item.setName(QStringLiteral("forward"));
  EXPECT_FALSE(item.isDrawn());
}

// The drawings' texts: every one in the tables reads; a text of another
// form gives nothing rather than part of a shape.
TEST(DrawnIcons, PathTextsReadAsWrittenAndRefuseAnythingElse) {
  for (const auto group : {drawn::chatDrawings(), drawn::settingsDrawings(), drawn::composerDrawings(),
                           drawn::mediaDrawings()}) {
    for (const drawn::NamedDrawing& drawing : group) {
      SCOPED_TRACE(drawing.name);
      EXPECT_NE(*drawing.lines == '\0', drawing.computed == nullptr) << "written or worked out";
      for (const char* text : {drawing.lines, drawing.marks, drawing.spots}) {
        if (*text) {
          EXPECT_FALSE(drawn::pathFromText(text).isEmpty()) << text;
        }
      }
    }
  }
  QPainterPath lines;
  lines.moveTo(1, 2);
  lines.lineTo(3, 4);
  lines.lineTo(7, 4);
  lines.lineTo(7, 9);
  lines.closeSubpath();
  QPainterPath curves;
  curves.moveTo(0, 0);
  curves.cubicTo(1, 2, 3, 4, 5, 6);
  curves.quadTo(7, 8, 9, 10);
  QPainterPath shapes;
  shapes.addEllipse(QPointF(5, 6), 2, 2);
  shapes.addEllipse(QPointF(5, 6), 3, 1);
  shapes.addRoundedRect(QRectF(1, 2, 3, 4), 0.5, 0.5);
  EXPECT_EQ(drawn::pathFromText("M1 2 3 4 H7 V9 Z"), lines) << "pairs after a move are lines";
  EXPECT_EQ(drawn::pathFromText("M0,0 C1 2 3 4 5 6 Q7 8 9 10"), curves);
  EXPECT_EQ(drawn::pathFromText("O5 6 2 E5 6 3 1 R1 2 3 4 0.5"), shapes);
  for (const char* bad : {"M1", "X1 2", "M1 2 Z 3 4", "4 5", "M1 2 C1 2", "M1 2 L3 x"}) {
    EXPECT_TRUE(drawn::pathFromText(bad).isEmpty()) << bad;
  }
}

// Filled, a closed shape is ink and its marks are holes in it; an open
// stroke (the microphone's stand, the cup's handle) stays a line rather
// than closing into a filled lens. Points on the 48 px picture.
TEST(DrawnIcons, TheFilledFormFillsClosedShapesAndCutsItsMarksOut) {
  struct Case {
    const char* name;
    QPoint inkedOutlined;  // on a stroke or spot of the outline
    QPoint clearOutlined;  // inside the shape, off its strokes
    QPoint clearFilled;    // a mark cut out, or beside an open stroke
    QPoint inkedFilled;    // inside the closed shape
  };
  const Case cases[] = {
      {"messages", {24, 22}, {20, 28}, {24, 22}, {20, 28}},    // the middle dot, below the dots
      {"smiley", {18, 20}, {24, 14}, {18, 20}, {24, 14}},      // an eye, the forehead
      {"microphone", {24, 35}, {24, 16}, {24, 32}, {24, 16}},  // the stand's foot, the capsule
      {"food", {40, 28}, {20, 26}, {37, 28}, {20, 26}},        // the handle, the cup
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage outline = render(QString::fromLatin1(c.name), false);
    EXPECT_GT(outline.pixelColor(c.inkedOutlined).alpha(), 200);
    EXPECT_EQ(outline.pixelColor(c.clearOutlined).alpha(), 0);
    const QImage filled = render(QString::fromLatin1(c.name), true);
    EXPECT_EQ(filled.pixelColor(c.clearFilled).alpha(), 0);
    EXPECT_EQ(filled.pixelColor(c.inkedFilled).alpha(), 255);
  }
}

// An icon is drawn in the frame that first shows its row, and a change of
// form in the frame that follows it: rows a list makes as it grows, and a
// tab that becomes selected, each grabbed at once, with no frame between.
TEST(DrawnIcons, AnIconIsDrawnInTheFirstFrameOfItsRow) {
  QQmlEngine engine;
  engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
  QQmlComponent scene(&engine);
  scene.setData(R"(
import QtQuick
import Sorvani.App
Rectangle {
    property int rows: 0
    property bool selected: false
    color: AppTheme.surface
    ListView {
        objectName: "rows"
        width: 320
        height: 300
        model: parent.rows
        delegate: SettingsItem {
            required property int index
            objectName: "row-" + index
            width: 320
            icon: ["language", "notifications", "leave"][index]
            title: "设置"
        }
    }
    DrawnIcon {
        objectName: "tab"
        y: 320
        width: 22
        height: 22
        name: "smiley"
        filled: parent.selected
        color: AppTheme.primary
    }
}
)",
                QUrl());
  QObject* root = scene.create();
  ASSERT_NE(root, nullptr) << scene.errorString().toStdString();
  QQuickView view(&engine, nullptr);
  view.setContent(QUrl(), &scene, root);
  view.resize(340, 360);
  view.show();
  const QImage before = view.grabWindow();
  const QQuickItem* tab = velaro::testing::findItem(view.contentItem(), QStringLiteral("tab"));
  ASSERT_NE(tab, nullptr);
  const QColor primary = tab->property("color").value<QColor>();
  const int outline = velaro::testing::inkedPixels(before, *tab, primary);
  EXPECT_GT(outline, 15);

  root->setProperty("rows", 3);
  root->setProperty("selected", true);
  const QImage first = view.grabWindow();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    QQuickItem* shown = velaro::testing::findItem(view.contentItem(), QStringLiteral("row-%1").arg(row));
    ASSERT_NE(shown, nullptr) << "the row is made in that frame";
    const QQuickItem* icon = velaro::testing::findItem(shown, QStringLiteral("settings-item-icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_GT(velaro::testing::inkedPixels(first, *icon, icon->property("color").value<QColor>()), 20);
  }
  EXPECT_GT(velaro::testing::inkedPixels(first, *tab, primary), outline * 3 / 2) << "filled at once";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
