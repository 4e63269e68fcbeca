#pragma once

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQuickItem>

#include "home_screen.h"

// One page of a group conversation's side panel shown offscreen in a window
// of the panel's size, light or dark, over a model the test made.
namespace velaro::app::testing {

// Owners of the pages' models, which outlive the window showing them.
struct PageOwners {
  QObject pane_;
  QObject pages_;
};

class SidePanelScreen : protected PageOwners, protected HomeScreen {
 protected:
  SidePanelScreen() : HomeScreen(380, 820) {}

  // The page of this QML type over the model in the theme, mirrored as the
  // Arabic window is when asked; its item.
  QQuickItem* show(const char* type, QObject* model, bool dark, bool mirrored = false) {
    QQmlComponent component(&engine);
    const QByteArray mirroring = mirrored ? "LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true" : "";
    component.setData(QByteArray("import QtQuick\nimport Sorvani.App\n") + type + " {" + mirroring + "}\n", QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady()) return nullptr;
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.createWithInitialProperties({{"model", QVariant::fromValue(model)}});
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return qobject_cast<QQuickItem*>(item);
  }
};

}  // namespace velaro::app::testing
