// The phone's favorites page at 390 x 844 driven by taps: a text or a link
// opens the phone's text page ("详情": where it came from, the text, a link's
// "打开链接"), and a file is handed on to the system rather than opening a
// page.
#include <gtest/gtest.h>

#include <QTest>

#include "favorites_fixture.h"
#include "home_screen.h"
#include "screens/home/mobile_page_stack.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class PhoneFavorites : public FavoritesTest, protected HomeScreen {
 protected:
  PhoneFavorites() : HomeScreen(390, 844) {
    state().enterMaster(identity_);
    state().switchTo(account_);
    root.setPresentation(ApplicationRoot::Mobile);
    root.attach(state(), ui);
    root.setClock(clock_);
  }

  // The phone's root with the favorites page pushed.
  void showFavorites() {
    QObject* item = showPage("import QtQuick\nimport Sorvani.App\nMobileRoot { dialogView: Component { DialogView {} } }\n",
                             false, rootForPhone());
    ASSERT_NE(item, nullptr);
    QObject* mobileHome = item->property("homeModel").value<QObject*>();
    pages_ = static_cast<MobilePageStack*>(mobileHome->property("pages").value<QObject*>());
    pages_->push({QStringLiteral("favorites")});
    clock_.advance(0);
    QCoreApplication::processEvents();
    ASSERT_NE(find("mobile-favorites"), nullptr);
  }
  void tap(const QString& objectName) {
    (void)view.grabWindow();  // lays out what the last step made
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    clock_.advance(0);
    QCoreApplication::processEvents();
  }
  QString textOf(const QString& objectName) {
    QQuickItem* item = find(objectName);
    EXPECT_NE(item, nullptr) << objectName.toStdString();
    return item ? item->property("text").toString() : QString();
  }

  MobilePageStack* pages_ = nullptr;
};

TEST_F(PhoneFavorites, ATextOrLinkOpensThePhonesTextPage) {
  addEveryKind();
  struct Case {
    const char* card;  // the cards lie newest first
    const char* source;
    const char* text;
    int links;
  };
  const Case cases[] = {
      {"fav-card-1", "周晓雨", "明天早上八点在地铁站见\n别迟到", 0},
      {"fav-card-2", "Amy · 读书会", "https://www.example.org/books/42", 1},
  };
  for (const Case& shown : cases) {
    SCOPED_TRACE(shown.card);
    showFavorites();
    tap(QString::fromLatin1(shown.card));
    ASSERT_TRUE(velaro::testing::runUntil([&] { return find("mobile-fav-text") != nullptr; }));
    EXPECT_EQ(find("mobile-favorite-detail"), nullptr) << "not the desktop's page";
    EXPECT_EQ(find("mobile-bar-title", find("mobile-fav-text"))->property("text").toString(), "详情");
    EXPECT_EQ(textOf("fav-text-source"), QString::fromUtf8(shown.source));
    EXPECT_EQ(textOf("fav-text-body"), QString::fromUtf8(shown.text));
    EXPECT_EQ(find("fav-text-link-0") != nullptr, shown.links > 0);
    EXPECT_EQ(find("fav-text-link-1"), nullptr);
    save(QStringLiteral("mobile-fav-text-%1").arg(shown.links), false);
    tap("mobile-back");
    EXPECT_EQ(pages_->depth(), 1) << "back on the favorites";
  }
}

TEST_F(PhoneFavorites, ALinksButtonAsksBeforeItOpens) {
  addEveryKind();
  showFavorites();
  tap("fav-card-2");
  ASSERT_TRUE(velaro::testing::runUntil([&] { return find("fav-text-link-0") != nullptr; }));
  const int before = pages_->rowCount();
  tap("fav-text-link-0");
  EXPECT_TRUE(velaro::testing::runUntil([&] { return pages_->rowCount() == before + 1; })) << "its question on the stack";
  EXPECT_EQ(pages_->keys().size(), 2) << "and no page";
}

// The favorites here have no files behind them: handing one on fails, and
// says so, with no page opened.
TEST_F(PhoneFavorites, AFileIsHandedOnInsteadOfOpeningAPage) {
  addEveryKind();
  showFavorites();
  tap("favorites-filter-file");
  tap("fav-card-0");
  EXPECT_TRUE(velaro::testing::runUntil([&] { return ui.snackController()->text().startsWith(QStringLiteral("打开失败：")); }))
      << ui.snackController()->text().toStdString();
  EXPECT_EQ(pages_->depth(), 1);
  EXPECT_EQ(find("mobile-favorite-detail"), nullptr);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
