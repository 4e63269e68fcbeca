// The jumper over a real ListView of 1,000 rows that builds only what it
// shows: far rows are reached, centred and highlighted in virtual time.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "chat/list_view_jump_list.h"
#include "runtime/virtual_clock.h"
#include "support/build_paths.h"
#include "support/qt_await.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

// Row heights cycle through 30, 40 and 50 by index, so a far row's position can't be had by
// multiplying one height. Ids are the index as a string, which is why both the highlight
// comparison and the placed() report go through String(index). A row reports itself when it is
// completed, and that is how the jumper learns which ids exist.
const char* const kList = R"(
import QtQuick
import Sorvani.App

ListView {
    width: 300
    height: 400
    model: 1000
    delegate: MessageHighlight {
        required property int index
        objectName: "row-" + index
        width: ListView.view.width
        height: 30 + (index % 3) * 10
        highlighted: jumper.highlightedId === String(index)
        Component.onCompleted: jumper.placed(String(index), index)
        Text { text: index }
    }
}
)";

class ListViewJump : public ::testing::Test {
 protected:
  // The import path and the "jumper" context property must be set before create(), because the
  // delegates use both while they are being built. The list is attached last, once the view has a
  // root object.
  void SetUp() override {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    engine.rootContext()->setContextProperty(QStringLiteral("jumper"), &jumper);
    QQmlComponent component(&engine);
    component.setData(kList, QUrl());
    QObject* root = component.create();
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    view.show();
    list.setView(view.rootObject());
  }

  // Runs the jump, letting virtual time pass frame by frame.
  void jump(int index, bool reveal = false) {
    velaro::testing::TaskOutcome<void> outcome(jumper.jump(QString::number(index), index, reveal));
    // The cap of 1,000 frames turns a jump that never finishes into a failed assertion instead of
    // a hang. Virtual time drives the jumper, while processEvents() gives Qt the chance to lay out
    // and build rows.
    for (int frame = 0; !outcome.done() && frame < 1000; ++frame) {
      clock.advance(ListViewJumpList::frameMs);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(outcome.done());
    outcome.take();
  }

  // Members are destroyed in reverse order, so the view and engine, whose bindings refer to the
  // jumper, go before the jumper, list and clock.
  VirtualClock clock;
  ListViewJumpList list{clock};
  MessageJumper jumper{clock, list};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(ListViewJump, FarRowIsBuiltCentredAndHighlighted) {
  ASSERT_TRUE(list.isAttached());
  // The 700 rows above it take 233 * 120 + 30 = 27,990 pixels, far beyond the 400 pixel viewport,
  // so the row can't be built yet.
  EXPECT_FALSE(list.isBuilt({}, 700));
  jump(700);
  ASSERT_TRUE(list.isBuilt({}, 700));
  EXPECT_TRUE(list.isOnScreen({}, 700));
  EXPECT_EQ(jumper.highlightedId(), QStringLiteral("700"));

  QQuickItem* row = nullptr;
  QMetaObject::invokeMethod(view.rootObject(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 700));
  ASSERT_NE(row, nullptr);
  // The row's y is in content coordinates; subtracting the offset gives its place within the
  // viewport.
  const double centre = row->y() + row->height() / 2 - list.offset();
  EXPECT_NEAR(centre, list.viewportHeight() / 2, 1);
  EXPECT_TRUE(row->property("highlighted").toBool());

  clock.advance(MessageJumper::highlightMs);
  EXPECT_FALSE(row->property("highlighted").toBool());

  // Back up to the top, then a reveal of a visible row leaves the list still.
  jump(2);
  // Row 3 spans 120 to 150 and is already in view near the top, so revealing it must not change
  // the offset.
  const double top = list.offset();
  jump(3, true);
  EXPECT_EQ(list.offset(), top);
}

}  // namespace
}  // namespace velaro::app::chat
