#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "ui/app_theme.h"

namespace velaro::app::testing {

// Makes the view show nothing but the window's dialog layer, in which the
// engine's UI host opens its dialogs, light or dark; none when it cannot.
inline QQuickItem* showDialogLayer(QQmlEngine& engine, QQuickView& view, bool dark) {
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Sorvani.App\nItem { DialogLayer { anchors.fill: parent } }\n", QUrl());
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

}  // namespace velaro::app::testing
