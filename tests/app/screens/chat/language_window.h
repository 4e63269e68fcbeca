#pragma once

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "chat_builders.h"
#include "home_screen.h"
#include "host_channels/host_channels.h"
#include "l10n/localisation.h"
#include "screens/settings/settings_preferences.h"
#include "support/pictures_ready.h"
#include "text_fit.h"

// The whole window (AppRoot) over the test's state in either presentation,
// switched between languages as the language page does it, with the checks
// of what each language's texts look like on it.
namespace velaro::app::testing {

class LanguageWindow : public DesktopChatTest, protected HomeScreen {
 protected:
  explicit LanguageWindow(int width = 1100, int height = 720) : HomeScreen(width, height) {}
  ~LanguageWindow() override {
    if (windowRoot_) switchTo(Lang::hans);
  }

  // The window's root over the state, with the home of the friend's account.
  QQuickItem* showWindow(ApplicationRoot::Presentation presentation = ApplicationRoot::Desktop) {
    state().enterMaster(identity_);
    state().switchTo(account_);
    receive(peer_, 1, "hello");
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    QObject* item = component.create();
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    windowRoot_ = qobject_cast<ApplicationRoot*>(item->property("appRoot").value<QObject*>());
    windowRoot_->setPresentation(presentation);
    windowRoot_->attach(state(), ui);
    windowRoot_->setClock(clock_);
    windowRoot_->setPreferences(preferences());
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return view.rootObject();
  }

  // As the language page does it.
  void switchTo(Lang lang) {
    QObject* languagePage = windowRoot_->newSettingsPage(QStringLiteral("lang"), &pages_);
    ASSERT_NE(languagePage, nullptr);
    const auto row = std::find(kAllLangs.begin(), kAllLangs.end(), lang) - kAllLangs.begin();
    QMetaObject::invokeMethod(languagePage, "choose", Q_ARG(int, static_cast<int>(row)));
    delete languagePage;
    QCoreApplication::processEvents();
  }

  SettingsPreferences preferences() { return {language_, display_, screen_}; }

  void saveAs(const QString& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(velaro::testing::waitForPictures(view.rootObject())) << name.toStdString();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(name + QStringLiteral(".png"))));
  }

  // No text of the window cut off or wider than its place.
  void expectEverythingFits(const QString& screen) {
    for (const MisfitText& misfit : misfits(view.rootObject())) {
      ADD_FAILURE() << screen.toStdString() << ": \"" << misfit.text.toStdString() << "\" ("
                    << misfit.objectName.toStdString() << ") " << misfit.why.toStdString();
    }
  }
  // A row's second line begins at the row's start edge, whatever script
  // it is in: Chinese or Latin text naturally runs from the left.
  void expectSubtitlesAtTheStart(QQuickItem* from, bool rightToLeft) {
    if (!from || !shownOnScreen(from)) return;
    static const QStringList kSubtitles{QStringLiteral("row-subtitle"), QStringLiteral("settings-row-subtitle")};
    if (kSubtitles.contains(from->objectName()) && !from->property("text").toString().isEmpty()) {
      const QRectF drawn = drawnRect(from);
      const QRectF room = from->mapRectToScene(QRectF(0, 0, from->width(), from->height()));
      EXPECT_NEAR(rightToLeft ? drawn.right() : drawn.left(), rightToLeft ? room.right() : room.left(), 2)
          << from->property("text").toString().toStdString() << " (" << from->objectName().toStdString() << ")";
    }
    for (QQuickItem* child : from->childItems()) expectSubtitlesAtTheStart(child, rightToLeft);
  }
  // A bubble's content begins at its start edge and the time beside it ends
  // at its end edge: right and left in right-to-left. Gives the bubbles checked.
  int expectBubblesFromTheStart(QQuickItem* from, bool rightToLeft) {
    if (!from || !shownOnScreen(from)) return 0;
    if (from->objectName() == QStringLiteral("bubble-body")) {
      const auto sceneRect = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      };
      const QRectF body = sceneRect(from);
      const auto start = [rightToLeft](const QRectF& r) { return rightToLeft ? r.right() : r.left(); };
      const auto end = [rightToLeft](const QRectF& r) { return rightToLeft ? r.left() : r.right(); };
      QQuickItem* content = nullptr;
      QQuickItem* time = nullptr;
      for (QQuickItem* child : from->childItems()) {
        if (child->objectName() == QStringLiteral("bubble-content")) content = child;
        if (child->objectName() == QStringLiteral("bubble-time")) time = child;
      }
      if (content) {
        EXPECT_NEAR(start(sceneRect(content)), start(body), 1) << "content";
      }
      // A picture's time lies on it in a pill, not beside it.
      if (content && time && content->width() + 1 < from->width()) {
        EXPECT_NEAR(end(sceneRect(time)), end(body), 1) << "time";
      }
      return 1;
    }
    int checked = 0;
    for (QQuickItem* child : from->childItems()) checked += expectBubblesFromTheStart(child, rightToLeft);
    return checked;
  }
  // Nor, under the item (a page, a sheet), one out of the window or on another.
  void expectEverythingInPlace(const QString& screen, QQuickItem* from) {
    ASSERT_NE(from, nullptr) << screen.toStdString();
    for (const MisfitText& misfit : misplaced(from, view.width())) {
      ADD_FAILURE() << screen.toStdString() << ": \"" << misfit.text.toStdString() << "\" ("
                    << misfit.objectName.toStdString() << ") " << misfit.why.toStdString();
    }
  }

  ApplicationRoot* windowRoot_ = nullptr;
  QObject pages_;
  QTemporaryDir preferenceDir_;
  PreferenceFolder folder_{preferenceDir_.path()};
  LanguagePreference language_{folder_};
  DisplayPreferences display_{folder_};
  NoHostChannels host_;
  SecureScreen screen_{folder_, host_};
};

}  // namespace velaro::app::testing
