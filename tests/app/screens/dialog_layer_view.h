#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "ui/app_theme.h"

namespace velaro::app::testing {

// Makes the view show nothing but the window's dialog layer, in which the
// engine's UI host opens its dialogs, light or dark, over the QML given as
// under; none when it cannot.
inline QQuickItem* showDialogLayer(QQmlEngine& engine, QQuickView& view, bool dark,
                                   const QByteArray& under = {}) {
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Sorvani.App\nItem {\n" + under + "\nDialogLayer { anchors.fill: parent } }\n",
      QUrl());
  EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
  if (!component.isReady()) return nullptr;
  AppTheme::of(engine).setDark(dark);
  QObject* item = component.create();
  EXPECT_NE(item, nullptr) << component.errorString().toStdString();
  if (!item) return nullptr;
  view.setContent(QUrl(), &component, item);
  view.show();
  QCoreApplication::processEvents();
  return qobject_cast<QQuickItem*>(item);
}

// What lies under the dialogs, as a button whose tooltip shows while the
// pointer is over it: "under", whose hovered says whether the pointer is.
inline const QByteArray kHoverTracker = R"(
Item {
    objectName: "under"
    anchors.fill: parent
    property alias hovered: hover.hovered
    HoverHandler { id: hover }
}
)";

// Whether the item of kHoverTracker has the hover once the pointer moved
// to the point.
inline bool hoveredAt(QQuickView& view, const QQuickItem& under, QPoint point) {
  QTest::mouseMove(&view, point);
  QCoreApplication::processEvents();
  return under.property("hovered").toBool();
}

}  // namespace velaro::app::testing
