#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "root/application_root.h"
#include "runtime/virtual_clock.h"
#include "screens/home/mobile_page_stack.h"
#include "screens/kit/window_ui_host.h"
#include "support/run_until.h"
#include "support/build_paths.h"
#include "support/pictures_ready.h"
#include "support/quick_find.h"
#include "ui/app_theme.h"

// The desktop home shown offscreen over the test's state (attach it to
// root first), and its pictures saved as PNGs in the build folder
// (screens/).
namespace velaro::app::testing {

class HomeScreen {
 protected:
  explicit HomeScreen(int width = 1100, int height = 720) {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(width, height);
    QDir().mkpath(velaro::testing::screensDir());
  }

  // A new home in the theme: colours changed on a shown page would still be
  // animating when the picture is taken. With dialogs, the UI host's
  // dialogs show above it as in the window.
  QObject* showHome(bool dark, bool withDialogs = false) {
    return showPage(withDialogs ? "import QtQuick\nimport Sorvani.App\nDesktopHome {\n"
                                  "  DialogLayer { anchors.fill: parent }\n}\n"
                                : "import Sorvani.App\nDesktopHome {}\n",
                    dark, rootForDesktop());
  }
  // What the application root hands the desktop's home and the phone's pages.
  QVariantMap rootForDesktop() {
    return {{"screenPages", QVariant::fromValue<QObject*>(root.screenPageFactory())},
            {"desktopPages", QVariant::fromValue<QObject*>(root.desktopPageFactory())}};
  }
  QVariantMap rootForPhone() {
    return {{"screenPages", QVariant::fromValue<QObject*>(root.screenPageFactory())},
            {"mobilePages", QVariant::fromValue<QObject*>(root.mobilePageFactory())}};
  }
  // The root item of this QML, given these of the application root's pages,
  // in the theme.
  QObject* showPage(const QByteArray& qml, bool dark, const QVariantMap& pages) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady()) return nullptr;
    AppTheme::of(engine).setDark(dark);  // once the module is imported
    QObject* item = component.createWithInitialProperties(pages);
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return item;
  }

  // The phone's pages in the theme, with the dialogs above them; its
  // homeModel is the mobile home's model.
  QObject* showMobileRoot(bool dark) {
    return showPage("import QtQuick\nimport Sorvani.App\nItem {\n"
                    "  required property ScreenPages screenPages\n"
                    "  required property MobilePages mobilePages\n"
                    "  readonly property QtObject homeModel: mobile.homeModel\n"
                    "  MobileRoot { id: mobile; anchors.fill: parent;"
                    " screenPages: parent.screenPages; mobilePages: parent.mobilePages;"
                    " dialogView: Component { DialogView {} } }\n"
                    "  DialogLayer { anchors.fill: parent }\n}\n",
                    dark, rootForPhone());
  }

  void save(const QString& name, bool dark) {
    EXPECT_TRUE(velaro::testing::waitForPictures(view.rootObject())) << name.toStdString();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
  }

  // A click near the item's top-left corner.
  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({4, 4}).toPoint());
    QCoreApplication::processEvents();
  }

  // By the visual tree: list delegates are the view's items, not its children.
  QQuickItem* find(const QString& objectName, QQuickItem* from = nullptr) {
    return velaro::testing::findItem(from ? from : view.rootObject(), objectName);
  }

  // Opens each key on the phone's stack, empty below it, and expects its own
  // page, not the fallback for keys without one, and Escape to take it away.
  void expectPhonePagesFor(MobilePageStack& pages, VirtualClock& clock, const QList<QStringList>& keys) {
    for (const QStringList& key : keys) {
      SCOPED_TRACE(key.join('/').toStdString());
      pages.push(key);
      clock.advance(0);
      ASSERT_TRUE(velaro::testing::runUntil([&] { return pages.rowCount() == 1; }));
      (void)view.grabWindow();
      const QQuickItem* fallback =
          velaro::testing::findShownStartingWith(view.contentItem(), QStringLiteral("mobile-pane-"));
      EXPECT_EQ(fallback, nullptr) << (fallback ? fallback->objectName().toStdString() : std::string());
      QTest::keyClick(&view, Qt::Key_Escape);
      EXPECT_TRUE(velaro::testing::runUntil([&] { return pages.rowCount() == 0; })) << "Escape takes the page away";
      while (pages.rowCount() > 0) pages.pop();
    }
  }

  VirtualClock uiClock;
  WindowUiHost ui{uiClock};
  // Outlives the view's items, whose bindings read it until they go.
  ApplicationRoot root;
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

}  // namespace velaro::app::testing
