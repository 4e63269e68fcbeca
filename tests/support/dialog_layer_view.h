#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "ui/app_theme.h"

namespace velaro::testing {

// Shows the window's dialog layer alone in the view, in the light or dark
// theme; its root item, or none (with a failure) when it does not load.
inline QQuickItem* showDialogLayer(QQmlEngine& engine, QQuickView& view, bool dark) {
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Sorvani.App\nItem { DialogLayer { anchors.fill: parent } }\n", QUrl());
  EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
  if (!component.isReady()) return nullptr;
  app::AppTheme::of(engine).setDark(dark);
  QObject* item = component.create();
  EXPECT_NE(item, nullptr) << component.errorString().toStdString();
  if (!item) return nullptr;
  view.setContent(QUrl(), &component, item);
  view.show();
  QCoreApplication::processEvents();
  return qobject_cast<QQuickItem*>(item);
}

}  // namespace velaro::testing
