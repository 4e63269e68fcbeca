// Renders the card, friend request and re-apply dialogs offscreen, light
// and dark, and saves them as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "app/screens/dialog_layer_view.h"
#include "chat_fixture.h"
#include "invites/invite_link.h"
#include "quick_find.h"
#include "screens/cards/card_dialog_model.h"
#include "screens/cards/reapply_dialog_model.h"
#include "screens/cards/request_dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

constexpr qint64 kDayMs = 86'400'000;

class CardScreens : public ChatTest {
 protected:
  // Moving the clock 100 days on, before a test reads it, keeps times counted back from now, such
  // as the request sent two days ago, later than the clock's start.
  CardScreens() {
    clock_.advance(100 * kDayMs);
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(900, 760);
    // QImage::save creates no folders, so the target has to exist before render writes into it.
    QDir().mkpath(velaro::testing::screensDir());
  }
  // An ASSERT that fails inside render returns early and skips its closing setContent. Clearing
  // the content here drops the root item while the engine and the ui host still live, because
  // members are destroyed after this body.
  ~CardScreens() override { view.setContent(QUrl(), nullptr, nullptr); }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

  QQuickItem* showLayer(bool dark) { return showDialogLayer(engine, view, dark); }

  // Shows the dialog in both themes, checks its named parts and saves it.
  void render(const std::function<DialogModel*()>& make, const QString& name, const QStringList& parts,
              const QStringList& absent = {}) {
    // A fatal assertion leaves render at once, so a failure in the light pass also skips the dark
    // one.
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      QQuickItem* root = showLayer(dark);
      ASSERT_NE(root, nullptr);
      // The dialog is dismissed at the end of the pass, so the factory has to build a new one for
      // the next theme.
      DialogModel* dialog = make();
      // The task ends when the dialog closes. Waiting for it here would block, so it is held and
      // checked after the dismissal.
      const Pending<std::optional<QVariant>> showing = Pending<std::optional<QVariant>>::of(ui.show(dialog));
      QCoreApplication::processEvents();
      for (const QString& part : parts) {
        QQuickItem* item = velaro::testing::findItem(root, part);
        ASSERT_NE(item, nullptr) << part.toStdString();
        EXPECT_TRUE(item->isVisible()) << part.toStdString();
      }
      for (const QString& part : absent) {
        QQuickItem* item = velaro::testing::findItem(root, part);
        // A part counts as absent both when it was never created and when it exists but is hidden.
        EXPECT_TRUE(!item || !item->isVisible()) << part.toStdString();
      }
      const QImage image = view.grabWindow();
      ASSERT_FALSE(image.isNull());
      // "card-dialog" gives card-dialog-light.png and card-dialog-dark.png. Two tests with the
      // same name would overwrite each other's pictures.
      const QString file = name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
      ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(file)));
      // The dismissal reaches the waiting task through the event loop, so events run before isDone
      // is checked.
      dialog->dismiss();
      QCoreApplication::processEvents();
      EXPECT_TRUE(showing.isDone());
      view.setContent(QUrl(), nullptr, nullptr);
    }
  }

  // Destruction runs in reverse: the view goes first, then the engine it was built on, then the
  // host installed in that engine.
  WindowUiHost ui{clock_};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(CardScreens, AnAddableCardWithItsQrCode) {
  // The invitation ends one day after the fixture's present, so it is still valid when the page is
  // built and the validity line and QR code have something to show.
  invites::InviteLink link{.h = "S-ann", .e = models::timeFromMilliseconds(clock_.nowMs() + kDayMs), .t = "token"};
  link.u = QStringLiteral("ann");
  const CardInfo card{.sid = "S-ann", .username = "ann", .invite = link.toUri(), .avatar = {}, .nickname = "安妮"};
  render([&] { return new CardDialogModel(cardPage(*account_, card, false, now()), &ui); }, "card-dialog",
         {"card-dialog", "card-username", "card-validity", "desktop-card-qr", "card-page-action", "card-close"});
}

TEST_F(CardScreens, ThePhonesCardPage) {
  view.resize(390, 844);
  invites::InviteLink link{.h = "S-ann", .e = models::timeFromMilliseconds(clock_.nowMs() + kDayMs), .t = "token"};
  link.u = QStringLiteral("ann");
  const CardInfo card{.sid = "S-ann", .username = "ann", .invite = link.toUri(), .avatar = {}, .nickname = "安妮"};
  render(
      [&] {
        auto* dialog = new CardDialogModel(cardPage(*account_, card, false, now()), &ui);
        // The model is switched to its sheet form before render hands it to the host, so the part
        // "card-dialog" must not be visible.
        dialog->showAsSheet();
        return dialog;
      },
      "mobile-contact-card",
      {"contact-card-screen", "card-username", "card-validity", "desktop-card-qr", "card-page-action"},
      {"card-dialog"});
}

TEST_F(CardScreens, AFriendsCardWithoutInvitation) {
  peer_->nickname = QStringLiteral("小王");
  // With an empty invite there is nothing to encode or to expire, hence no QR code and no validity
  // line, while the action button stays.
  const CardInfo card{.sid = peer_->sid, .username = "wang", .invite = {}, .avatar = {}, .nickname = {}};
  render([&] { return new CardDialogModel(cardPage(*account_, card, true, now()), &ui); }, "card-dialog-friend",
         {"card-dialog", "card-page-action"}, {"desktop-card-qr", "card-validity"});
}

TEST_F(CardScreens, ARequestWithItsGreeting) {
  const models::FriendRequest request{.sid = "S-ann",
                                      .at = models::timeFromMilliseconds(clock_.nowMs() - 2 * kDayMs),
                                      .greeting = "你好，我是上周会上认识的安妮",
                                      .username = "安妮"};
  render([&] { return new RequestDialogModel(request, now(), &ui); }, "request-dialog",
         {"request-dialog", "request-line", "request-greeting", "request-accept", "request-decline", "request-later"});
}

TEST_F(CardScreens, AReapplyWithATooShortGreeting) {
  peer_->nickname = QStringLiteral("小王");
  peer_->connected = false;
  // Two characters are below the minimum of five, so the error shows from the stored note without
  // any typing.
  peer_->reapplyNote = QStringLiteral("我是");
  render([&] { return new ReapplyDialogModel(*account_, *peer_, now(), &ui); }, "reapply-dialog",
         {"reapply-dialog", "reapply-status", "reapply-note", "reapply-error", "reapply-counter", "reapply-confirm"});
}

}  // namespace
}  // namespace velaro::app::testing
