// The phone's window in Arabic (right to left) and German (long words):
// its home's three tabs, a conversation, the settings, a new note, the
// account switcher and a friend's page are rendered offscreen at 390 x 844 (the PNGs
// land in the build folder's screens/) with no text cut off, out of the
// window or lying on another.
#include <QTest>

#include "language_window.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileLanguageScreens : public LanguageWindow {
 protected:
  MobileLanguageScreens() : LanguageWindow(390, 844) {}

  QObject* homeModel() {
    return find(QStringLiteral("mobile-root"))->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
  }
  void open(const QStringList& key) {
    QMetaObject::invokeMethod(homeModel(), "open", Q_ARG(QStringList, key));
    QCoreApplication::processEvents();
  }
  void back() {
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
  }
  void tap(const QString& objectName) {
    (void)view.grabWindow();  // lays out what the last step made
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
    QCoreApplication::processEvents();
  }
  // The page or sheet, saved and checked.
  void check(const QString& screen, const QString& objectName, const QString& code) {
    SCOPED_TRACE(screen.toStdString());
    saveAs(QStringLiteral("mobile-language-") + screen + QStringLiteral("-") + code);
    expectEverythingFits(screen);
    expectEverythingInPlace(screen, find(objectName));
  }
};

TEST_F(MobileLanguageScreens, ThePhonesPagesFitInArabicAndGerman) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->markChanged();
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  ASSERT_NE(find(QStringLiteral("mobile-root")), nullptr);
  for (const Lang lang : {Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    for (const int tab : {2, 0, 1}) {
      tap(QStringLiteral("mobile-tab-%1").arg(tab));
      check(QStringLiteral("tab-%1").arg(tab), QStringLiteral("mobile-home"), code);
    }
    tap(QStringLiteral("mobile-tab-2"));

    open({"chat", peer_->sid, ""});
    check(QStringLiteral("conversation"), QStringLiteral("mobile-chat-screen"), code);
    back();

    open({"friend", peer_->sid});
    check(QStringLiteral("friend"), QStringLiteral("mobile-friend-page"), code);
    back();

    open({"settings"});
    check(QStringLiteral("settings"), QStringLiteral("mobile-settings"), code);
    back();

    open({"fav", "new"});
    check(QStringLiteral("note-editor"), QStringLiteral("mobile-note-editor"), code);
    tap(QStringLiteral("note-tool-format"));
    check(QStringLiteral("note-editor-format"), QStringLiteral("mobile-note-editor"), code);
    back();

    tap(QStringLiteral("home-identity"));
    check(QStringLiteral("account-switcher"), QStringLiteral("mobile-account-switcher"), code);
    back();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
