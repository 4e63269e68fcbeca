// Renders the home's moments column offscreen, light and dark, with posts of
// one, four and nine pictures, and saves the pictures as PNGs in the build
// folder (screens/).
#include <gtest/gtest.h>

#include "app/media/test_image.h"
#include "chat_fixture.h"
#include "home_screen.h"
#include "staged_moments.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MomentScreens : public ChatTest, protected HomeScreen {
 protected:
  MomentScreens() : HomeScreen(1280, 760) {}

  // The age is taken off the virtual clock, so 3'600'000 dates a post one hour before its present
  // time. The pictures differ in width by their index: the first is asked for at 64 by 64 and the
  // ninth, with i = 8, at 128 by 64.
  void post(const QString& id, const QString& author, int pictures, const QString& text, qint64 ageMs) {
    stageMoment(*account_, id, author, text, models::timeFromMilliseconds(clock_.nowMs() - ageMs), pictures,
                [](int i) { return imageOf(64 + 8 * i, 64, "PNG"); });
  }
};

TEST_F(MomentScreens, TheMomentsColumnWithOneFourAndNinePictures) {
  peer_->nickname = QStringLiteral("周晓雨");
  peer_->markChanged();
  post("one", peer_->sid, 1, QStringLiteral("周末去爬山了 ⛰️"), 3'600'000);
  post("four", account_->sid(), 4, QStringLiteral("四张照片"), 600'000);
  post("nine", peer_->sid, 9,
       QStringLiteral("九张照片，一段很长的文字会在第二行结束并且用省略号截断，这样行的高度不会随着文字变长而变高。"),
       60'000);
  // Posts are appended in the order they are staged, so index 1 is "four", the account's own post.
  // Staging another post before it would move the unsent mark and the like to a different row.
  account_->moments[1].unsent = {peer_->sid};
  account_->moments[1].likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  state().enterMaster(identity_);
  state().switchTo(account_);
  root.attach(state(), ui);
  root.setClock(clock_);
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    QObject* home = item->property("model").value<QObject*>();
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "select", Q_ARG(QString, QStringLiteral("moments"))));
    // The column's items are built while events run, so the rows are looked up only after this.
    QCoreApplication::processEvents();
    ASSERT_NE(find("moments"), nullptr);
    EXPECT_NE(find("moment-row-one"), nullptr);
    EXPECT_NE(find("moment-row-nine"), nullptr);
    save(QStringLiteral("home-moments"), dark);
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
