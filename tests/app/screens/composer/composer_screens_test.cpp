// Renders the composer with its chips, the emoji panel, the drop overlay and
// the burn and PIN dialogs offscreen, light and dark, into screens/ of the
// build folder, drives the field's keys through the window and checks that
// the field's text lies inside its box.
#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "app/support/site_pages.h"
#include "app/voice/scripted_recorder.h"
#include "models/accounts.h"
#include "runtime/virtual_clock.h"
#include "screens/composer/composer_model.h"
#include "screens/composer/link_auth_dialog_model.h"
#include "screens/composer/link_dialog_model.h"
#include "screens/composer/link_history_dialog_model.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/composer/window_send_confirm.h"
#include "screens/composer/window_voice_changer.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/picker_model.h"
#include "ui/hold_gesture.h"
#include "scripted_sheets.h"
#include "support/build_paths.h"
#include "support/colourful_pixels.h"
#include "support/glyph_fonts.h"
#include "support/inked_pixels.h"
#include "support/pcm_wav.h"
#include "support/qt_await.h"
#include "support/quick_find.h"
#include "support/spin_until.h"
#include "ui/app_theme.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::colourfulShare;
using velaro::testing::drawnIcon;
using velaro::testing::inkedPixels;
using velaro::testing::fontsOf;

// The dialog layer comes last, so it is drawn over the composer and the drop area. The two model
// names are context properties, which must be set on the engine before this scene is created.
constexpr char kScene[] = R"(
import QtQuick
import Sorvani.App
Rectangle {
    color: AppTheme.surface
    ChatDropArea {
        anchors.fill: parent
        model: dropModel
        Composer { anchors.bottom: parent.bottom; width: parent.width; model: composerModel }
    }
    DialogLayer { anchors.fill: parent }
}
)";

// Shows the real QML in a window over a composer whose sends merely record into `sent`. Tests act
// through the window or the model, then look at items by object name and at grabbed pixels.
class ComposerScreens : public ::testing::Test {
 protected:
  // Sends and looks are built first, then the composer, then the engine's properties, and the
  // scene last, because its bindings read the models as soon as it is created.
  void SetUp() override {
    ComposerSends sends;
    // Success is nullopt. The suffix lets a test tell a pinned send from a plain one.
    sends.text = [this](QString text, bool pin) -> QCoro::Task<std::optional<QString>> {
      sent.append(text + (pin ? " pinned" : ""));
      co_return std::nullopt;
    };
    sends.sealed = [this](QString text, QString, QString) -> QCoro::Task<std::optional<QString>> {
      sent.append(text + " sealed");
      co_return std::nullopt;
    };
    sends.chooseBurnTime = []() -> QCoro::Task<void> { co_return; };
    // Reads the list anew on each call, so a test can empty stickerList and see the change after
    // refresh().
    sends.stickerItems = [this] { return stickerList; };
    // Makes a one-coloured 64 px PNG on the spot, red for "a" and blue for the others, so the
    // cells are easy to tell apart in the saved pictures.
    sends.stickerBytes = [](models::StickerItem item) -> QCoro::Task<std::optional<QByteArray>> {
      QImage picture(64, 64, QImage::Format_ARGB32);
      picture.fill(item.id == "a" ? QColor(0xF4, 0x43, 0x36) : QColor(0x21, 0x96, 0xF3));
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "PNG");
      co_return png;
    };
    sends.sticker = [this](QByteArray, QString mime) -> QCoro::Task<std::optional<QString>> {
      sent.append("sticker " + mime);
      co_return std::nullopt;
    };
    sends.file = [this](QByteArray, QString name, QString, qint64, bool) -> QCoro::Task<std::optional<QString>> {
      sent.append(name);
      co_return std::nullopt;
    };
    ComposerLooks looks;
    // Looks at `burning` when called, so a test can flip the flag in the middle of a run. The same
    // flag switches pinned sending off below.
    looks.burnLabel = [this]() -> std::optional<QString> {
      if (!burning) return std::nullopt;
      return QStringLiteral("30 秒");
    };
    looks.canPinSend = [this] { return !burning; };
    // Uses the real font measure, so whether the chips sit inline or above depends on true text
    // widths here.
    composer = std::make_unique<ComposerModel>(std::move(sends), std::move(looks), scripted, ui,
                                               ComposerModel::fontMeasure());
    composer->attachTo(&drop);

    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    engine.rootContext()->setContextProperty("composerModel", composer.get());
    engine.rootContext()->setContextProperty("dropModel", &drop);
    QQmlComponent scene(&engine);
    scene.setData(kScene, QUrl());
    QObject* root = scene.create();
    // A fatal failure in SetUp keeps the test body from running, so tests may count on a loaded
    // scene.
    ASSERT_NE(root, nullptr) << scene.errorString().toStdString();
    // The root follows the window, so a later view.resize() lays the whole scene out anew.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setContent(QUrl(), &scene, root);
    view.resize(760, 420);
    view.show();
    QDir().mkpath(velaro::testing::screensDir());
  }

  // Five rounds let chained events and deferred changes through without waiting for timers or
  // other threads.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // The cells of an emoji page drawn: their picture is made off the GUI thread.
  void cellsDrawn(const QString& page) {
    // Walks the whole subtree and fails on a sheet item not yet drawn; an item without children
    // passes. The lambda calls itself through the reference it captures, hence the named
    // std::function instead of auto.
    const std::function<bool(QQuickItem*)> ready = [&](QQuickItem* item) {
      if (item->inherits("velaro::app::EmojiSheetItem") && !item->property("drawn").toBool()) return false;
      return std::ranges::all_of(item->childItems(), ready);
    };
    // The first frame brings the page into view so that its pictures get made. The last one puts
    // the finished pictures into the window, where a grab can find them.
    frame();
    velaro::testing::spinUntil([&] { return ready(find(page)); });
    frame();
  }
  // Lays the window out as for a frame on screen.
  void frame() {
    settle();
    // Called for its side effect: grabbing renders the window at once, which forces the pending
    // layout. The image is dropped.
    view.grabWindow();
  }
  // A failed assertion in here leaves just this helper; the calling test goes on, marked as
  // failed.
  void save(const QString& name) {
    settle();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(name + QStringLiteral(".png"))));
  }
  // Settles first, so items created by a change just made can be found. Gives null when there is
  // no such item, which callers that use the result directly must rule out.
  QQuickItem* find(const QString& objectName) {
    settle();
    return velaro::testing::findItem(view.contentItem(), objectName);
  }
  // Visibility takes the parents into account, so an item inside a hidden one counts as not shown.
  // One that is merely scrolled out of sight still counts as shown.
  bool shown(const QString& objectName) {
    QQuickItem* item = find(objectName);
    return item && item->isVisible();
  }
  // Sends real key events through the window to whichever item has the focus, so the field must be
  // focused first. Works byte by byte and so suits ASCII text.
  void typeKeys(const char* keys) {
    for (const char* key = keys; *key; ++key) QTest::keyClick(&view, *key);
  }
  // Replaces the whole text through the field's property, without key events or focus. Use
  // typeKeys() where the key handling itself matters.
  void type(const QString& text) { find(QStringLiteral("composer-field"))->setProperty("text", text); }
  // Where the line of a text position, or the caret, lies in the field's
  // box, scrolling included.
  QRectF inBox(QQuickItem* item, QRectF area) {
    return item->mapRectToItem(find(QStringLiteral("composer-field-box")), area);
  }
  QRectF inBox(const QString& objectName) {
    QQuickItem* item = find(objectName);
    return inBox(item, QRectF(0, 0, item->width(), item->height()));
  }
  // Positions count UTF-16 units of the text, line breaks included. The result is in the box's
  // coordinates, so a line scrolled out at the top has a negative top.
  QRectF lineInBox(int position) {
    QQuickItem* field = find(QStringLiteral("composer-field"));
    QRectF line;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, line), Q_ARG(int, position));
    return inBox(field, line);
  }
  QRectF caretInBox() {
    QQuickItem* field = find(QStringLiteral("composer-field"));
    return inBox(field, field->property("cursorRectangle").toRectF());
  }
  // The lowest a line may end: above the box's bottom padding.
  qreal textBottom() { return find(QStringLiteral("composer-field-box"))->height() - 12 + 0.5; }
  // The first line starts `top` below the box's top and ends above its
  // bottom padding.
  QRectF expectFirstLineAt(qreal top) {
    // Half a pixel of slack allows for rounding in the layout. The line is returned so that
    // callers can check its left edge too, which depends on where the chips are.
    const QRectF line = lineInBox(0);
    EXPECT_NEAR(line.top(), top, 0.5);
    EXPECT_LE(line.bottom(), textBottom());
    return line;
  }
  // The newest dialog is the last row. The cast gives null if the dialog on top is of another
  // type.
  template <class Model>
  Model* topDialog() {
    return qobject_cast<Model*>(ui.dialogList()->at(ui.dialogList()->rowCount() - 1));
  }

  VirtualClock clock;
  WindowUiHost ui{clock};
  // Real sheets that open dialogs in the window; tests call them directly. The composer itself
  // asks `scripted`, which answers without a dialog.
  WindowChatSheets sheets{ui, [](const AccountPtr&) { return CardInfo{}; }};
  testing::ScriptedSheets scripted;
  DropAreaModel drop;
  std::unique_ptr<ComposerModel> composer;
  bool burning = false;
  QList<QString> sent;
  QList<models::StickerItem> stickerList{{.id = "a", .mime = "image/png", .hash = "ha"},
                                         {.id = "b", .mime = "image/png", .hash = "hb"}};
  // Declared after the models and the host, so the view and then the engine are destroyed first,
  // while the objects their bindings refer to still exist.
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

TEST_F(ComposerScreens, TheComposerItsChipsAndDialogsLightAndDark) {
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    // The light pass leaves the burn flag and a long text behind, so both are reset for the dark
    // one.
    burning = false;
    type({});
    // The flag changed behind the composer's back; refresh() makes it ask for the burn label
    // again.
    composer->refresh();
    save("composer-empty" + suffix);
    EXPECT_TRUE(shown("composer-mic"));
    expectFirstLineAt(12);

    burning = true;
    scripted.pinSetupAnswers = {PinSeal{"1234", "猫"}};
    await(composer->setPinLockNow());
    type(QStringLiteral("你好 😀"));
    save("composer-chips-inline" + suffix);
    EXPECT_TRUE(shown("composer-send"));
    EXPECT_TRUE(shown("composer-burn-chip"));
    EXPECT_TRUE(shown("composer-pin-chip"));
    EXPECT_TRUE(shown("composer-chips-left"));
    // With the chips inline, the first line keeps its height of 12 px but starts to the right of
    // them.
    EXPECT_GT(expectFirstLineAt(12).left(), inBox("composer-chips-left").right());

    type(QStringLiteral("这是一段很长的消息，它放不进一行，所以标签要挪到文字上面去。This line is long enough to wrap."));
    save("composer-chips-above" + suffix);
    EXPECT_TRUE(shown("composer-chips-above"));
    // With the chips above, the text starts 4 px below their row and goes back to the box's left
    // margin of 14 px.
    EXPECT_NEAR(expectFirstLineAt(inBox("composer-chips-above").bottom() + 4).left(), 14, 0.5);

    composer->toggleEmoji();
    save("composer-emoji" + suffix);
    EXPECT_TRUE(shown("composer-emoji-panel"));
    // Closes the panel again, so the pictures that follow and the dark pass start without it.
    composer->toggleEmoji();

    drop.dragEntered();
    save("composer-drop" + suffix);
    EXPECT_TRUE(shown("chat-drop-overlay"));
    drop.dragLeft();

    // The task stays open as long as its dialog does, so the dialog has to be dismissed before the
    // await. The PIN dialogs below follow the same order.
    auto burn = sheets.chooseBurnTime(60);
    save("burn-dialog" + suffix);
    topDialog<DialogModel>()->dismiss();
    await(std::move(burn));

    auto setup = sheets.setUpPin({"1234", "猫"}, true);
    save("pin-setup-dialog" + suffix);
    topDialog<DialogModel>()->dismiss();
    await(std::move(setup));

    auto entry = sheets.enterPin(QStringLiteral("猫的名字"), 3, false);
    save("pin-entry-dialog" + suffix);
    topDialog<DialogModel>()->dismiss();
    await(std::move(entry));
  }
}

TEST_F(ComposerScreens, TheLinkDialogAndContactPickerLightAndDark) {
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  SubAccountKeys keys;
  keys.uid = QStringLiteral("uid-1");
  const AccountPtr account = std::make_shared<models::SubAccount>(std::move(keys), master);
  // The first element spells out std::pair to fix the list's type; the others can then be bare
  // braces.
  for (const auto& [sid, name] : {std::pair{"s-1", "王小明"}, {"s-2", "Ann 😀"}, {"s-3", "bob"}}) {
    auto contact = std::make_shared<models::Friend>(QString::fromUtf8(sid));
    contact->username = QString::fromUtf8(name);
    account->friends.append(contact);
  }
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");

    // Set inside the loop so that both passes start from the same two entries: one with a login,
    // one with just an address.
    account->linkHistory = {{"https://docs.example.org/guide", "r", std::chrono::seconds(86400), "https://cb.example.org/x", ""},
                            {"https://www.示例.example.org", "", {}, "", ""}};
    auto link = sheets.composeLink(account, {});
    save("link-history-dialog" + suffix);
    EXPECT_TRUE(shown("link-history-send-https://docs.example.org/guide"));
    topDialog<LinkHistoryDialogModel>()->newAddress();
    settle();
    // The text goes into the field and into the model separately, so the check of the address does
    // not depend on the field passing it on.
    find(QStringLiteral("link-url"))->setProperty("text", QStringLiteral("intranet"));
    topDialog<LinkDialogModel>()->setUrl(QStringLiteral("intranet"));
    save("link-dialog-error" + suffix);
    EXPECT_TRUE(shown("link-error"));
    EXPECT_FALSE(find(QStringLiteral("link-send"))->isEnabled());
    // The lifetime choices are not on this dialog; they are looked for on the login dialog further
    // down.
    EXPECT_FALSE(shown("link-lifetime-0"));
    // pasteAll() takes the address and the login from one JSON object on the clipboard. The
    // address replaces the refused "intranet", which enables the send button again.
    QGuiApplication::clipboard()->setText(
        R"({"url": "https://docs.example.org", "rootToken": "r", "lifetime": "90d", "callback": "https://cb.example.org"})");
    topDialog<LinkDialogModel>()->pasteAll();
    save("link-dialog-login" + suffix);
    EXPECT_EQ(find(QStringLiteral("link-url"))->property("text").toString(), "https://docs.example.org");
    EXPECT_TRUE(shown("link-advanced"));
    EXPECT_TRUE(find(QStringLiteral("link-send"))->isEnabled());

    // Opens the login dialog on top of the link dialog. The task is kept because it ends only when
    // that dialog closes.
    auto login = topDialog<LinkDialogModel>()->editLogin();
    settle();
    save("link-auth-dialog" + suffix);
    EXPECT_TRUE(shown("link-presets"));  // the history's entry with a login
    EXPECT_TRUE(shown("link-lifetime-3"));
    EXPECT_TRUE(shown("link-callback"));
    EXPECT_TRUE(find(QStringLiteral("link-auth-done"))->isEnabled());
    {
      // The extension's arrow points down while open, to the end once closed;
      // a window tall enough for the whole dialog shows it.
      view.resize(760, 720);
      QQuickItem* arrow = find(QStringLiteral("link-extra-arrow"));
      ASSERT_TRUE(arrow && arrow->property("drawn").toBool());
      const QImage open = view.grabWindow();
      EXPECT_GT(velaro::testing::markedPixelsIn(open, *arrow, QRectF(0, 0, 24, 24)), 4) << "shown";
      const auto [openLeft, openRight] = velaro::testing::topHalvesMarked(open, *arrow);
      // An arrow pointing down is symmetrical, so both halves of its top carry the same number of
      // marked pixels. Turned towards the end, its upper stroke begins at the left, which gives
      // the left half more.
      EXPECT_EQ(openLeft, openRight);
      topDialog<LinkAuthDialogModel>()->toggleExtra();
      settle();
      const auto [closedLeft, closedRight] = velaro::testing::topHalvesMarked(view.grabWindow(), *arrow);
      EXPECT_GT(closedLeft, closedRight);
      // Opens the extension again and restores the window's height, so the rest of this pass and
      // the next see the usual layout.
      topDialog<LinkAuthDialogModel>()->toggleExtra();
      view.resize(760, 420);
      settle();
    }
    // Clearing the token and giving a plain http callback are two separate errors. Both must show,
    // and the dialog cannot be completed.
    find(QStringLiteral("link-root-token"))->setProperty("text", QString());
    topDialog<LinkAuthDialogModel>()->setToken({});
    topDialog<LinkAuthDialogModel>()->setCallback(QStringLiteral("http://cb.example.org"));
    save("link-auth-dialog-errors" + suffix);
    EXPECT_TRUE(shown("link-root-token-error"));
    EXPECT_TRUE(shown("link-callback-error"));
    EXPECT_FALSE(find(QStringLiteral("link-auth-done"))->isEnabled());
    // Dialogs close from the top down: topDialog() sees the last row, so the login has to end
    // before the link dialog can be reached and its own task awaited.
    topDialog<DialogModel>()->dismiss();
    await(std::move(login));
    topDialog<DialogModel>()->dismiss();
    await(std::move(link));

    // The contact passed in, s-3, gets no row. Choosing s-2 is what enables the confirm button.
    auto cards = sheets.pickContactCards(account, QStringLiteral("s-3"));
    topDialog<PickerModel>()->toggle(QStringLiteral("s-2"));
    save("contact-pick-dialog" + suffix);
    EXPECT_TRUE(shown("pick-row-s-1"));
    EXPECT_FALSE(shown("pick-row-s-3"));
    EXPECT_TRUE(find(QStringLiteral("picker-confirm"))->isEnabled());
    topDialog<DialogModel>()->dismiss();
    await(std::move(cards));
  }
}

// The history's rows and the login dialog's used configurations draw what
// the preview cache holds of each site: its page name and icon; its host and
// letter without a preview, and the letter for an icon that does not decode
// or is larger than a site icon may be.
TEST_F(ComposerScreens, TheLinkDialogsRowsShowTheCachedSitesElseTheirHostsAndLetters) {
  const QString good = QStringLiteral("https://a.example.org/docs");
  const QString broken = QStringLiteral("https://b.example.org");
  const QString huge = QStringLiteral("https://c.example.org");
  const QString unknown = QStringLiteral("https://www.d.example.org");
  testing::SitePages pages;
  pages.site(good, QStringLiteral("Alpha Docs"), QStringLiteral("https://a.example.org/a.png"), testing::squarePng(32));
  // The bytes start like a PNG but do not decode, so the page name shows next to a letter.
  pages.site(broken, QStringLiteral("Beta"), QStringLiteral("https://b.example.org/b.png"), QByteArray("\x89PNG not a picture"));
  // A valid picture, but at 2000 px a side it is too large to serve as a site icon.
  pages.site(huge, QStringLiteral("Gamma"), QStringLiteral("https://c.example.org/c.png"), testing::squarePng(2000));
  LinkMetaCache cache(pages);
  sheets.previewSitesFrom(&cache);
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  SubAccountKeys keys;
  keys.uid = QStringLiteral("uid-1");
  const AccountPtr account = std::make_shared<models::SubAccount>(std::move(keys), master);
  account->linkRootTokens = {"r"};
  account->linkHistory = {{good, "r", std::chrono::seconds(86400), "", ""},
                          {broken, "", {}, "", ""},
                          {huge, "", {}, "", ""},
                          {unknown, "r", std::chrono::seconds(3600), "", ""}};
  // Stands in the same order as linkHistory, since the rows are compared by index.
  const struct {
    const char* name;
    bool picture;
  } rows[] = {{"Alpha Docs", true}, {"Beta", false}, {"Gamma", false}, {"d.example.org", false}};

  auto link = sheets.composeLink(account, {});
  // Waits for the unknown site too: its lookup also ends in a cache entry. Without the wait, rows
  // could be read before their names and icons have arrived.
  velaro::testing::spinUntil([&] { return cache[good] && cache[broken] && cache[huge] && cache[unknown]; });
  save("link-history-dialog-sites");
  for (int index = 0; index < 4; ++index) {
    QQuickItem* row = find(QStringLiteral("link-history-entry-%1").arg(index));
    ASSERT_NE(row, nullptr) << index;
    QQuickItem* name = velaro::testing::findItem(row, QStringLiteral("history-site-name"));
    QQuickItem* icon = velaro::testing::findItem(row, QStringLiteral("history-site-icon"));
    ASSERT_TRUE(name && icon) << index;
    EXPECT_EQ(name->property("text").toString(), QString::fromUtf8(rows[index].name)) << index;
    EXPECT_EQ(icon->property("showsPicture").toBool(), rows[index].picture) << index;
  }

  topDialog<LinkHistoryDialogModel>()->newAddress();
  settle();
  auto login = topDialog<LinkDialogModel>()->editLogin();
  settle();
  save("link-auth-dialog-sites");
  // The used configurations: the entries with a login, the first and the last.
  for (const int index : {0, 1}) {
    QQuickItem* row = find(QStringLiteral("link-preset-%1").arg(index));
    ASSERT_NE(row, nullptr) << index;
    // Presets skip the entries without a login, so the second preset is the fourth history entry:
    // index 1 maps to row 3.
    const auto& expected = rows[index == 0 ? 0 : 3];
    EXPECT_EQ(velaro::testing::findItem(row, QStringLiteral("preset-site-name"))->property("text").toString(),
              QString::fromUtf8(expected.name));
    EXPECT_EQ(velaro::testing::findItem(row, QStringLiteral("preset-site-icon"))->property("showsPicture").toBool(),
              expected.picture);
  }
  topDialog<DialogModel>()->dismiss();
  await(std::move(login));
  topDialog<DialogModel>()->dismiss();
  await(std::move(link));
}

TEST_F(ComposerScreens, TheRecordingRowLightAndDark) {
  QTemporaryDir folder;
  voice::ScriptedRecorder recorder;
  composer->useVoice({.recorder = recorder,
                      .clock = clock,
                      .stopPlayback = {},
                      .folder = [&]() -> QCoro::Task<QString> { co_return folder.path(); }});
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    // Emits the button's signal directly, so the test does not depend on where the button lies in
    // the window.
    QMetaObject::invokeMethod(find(QStringLiteral("composer-mic")), "clicked");
    settle();
    ASSERT_TRUE(composer->recording());
    // The recording time follows the virtual clock, so 12,000 ms read as exactly "0:12" without
    // any waiting.
    clock.advance(12'000);
    EXPECT_EQ(find(QStringLiteral("composer-recording-time"))->property("text").toString(), "0:12");
    EXPECT_TRUE(shown(QStringLiteral("composer-record-cancel")));
    // The recording row takes the place of the field and the emoji button; cancelling brings the
    // field back.
    EXPECT_FALSE(shown(QStringLiteral("composer-field-box")));
    EXPECT_FALSE(shown(QStringLiteral("composer-emoji")));
    save(dark ? "composer-recording-dark" : "composer-recording-light");
    QMetaObject::invokeMethod(find(QStringLiteral("composer-record-cancel")), "clicked");
    settle();
    EXPECT_FALSE(composer->recording());
    EXPECT_TRUE(shown(QStringLiteral("composer-field-box")));
  }
}

// Finishes playing at once and ignores the other controls, as the test needs a player but no
// sound.
class SilentPlayer final : public voice::VoicePlayer {
 public:
  QCoro::Task<void> play(QString) override { co_return; }
  void pause() override {}
  void resume() override {}
  void dispose() override {}
};

// Passes the bytes through unchanged and adds ".wav" to the base name, so the name checked at the
// end shows what the voice changer called the clip.
class WavAsItIs final : public voice::VoiceFx {
 public:
  QCoro::Task<voice::ChangedVoice> encode(QByteArray wav, QString baseName) override {
    co_return voice::ChangedVoice{.bytes = wav, .name = baseName + ".wav", .mime = "audio/wav"};
  }
};

TEST_F(ComposerScreens, TheVoiceChangerLightAndDarkSendsTheChangedClip) {
  QTemporaryDir folder;
  voice::ScriptedRecorder recorder;
  WavAsItIs fx;
  WindowVoiceChanger changer(
      ui, {.recorder = recorder,
           .newPlayer = []() -> std::unique_ptr<voice::VoicePlayer> { return std::make_unique<SilentPlayer>(); },
           .fx = fx,
           .effect = [](QByteArray, QString) -> QCoro::Task<QByteArray> {
             // Four seconds of silence whatever was recorded: 16,000 mono samples of 2 bytes make
             // 32,000 bytes a second. That is why the finished clip reads "0:04" after a recording
             // of 3.4 seconds.
             co_return velaro::testing::pcm16Wav(16'000, 1, QByteArray(32'000 * 4, '\0'));
           },
           .clock = clock,
           .folder = [&]() -> QCoro::Task<QString> { co_return folder.path(); }});
  WindowFilePicker picker;
  SystemClipboard clipboard;
  composer->useDevices({.picker = picker, .clipboard = clipboard, .clock = clock, .voiceChanger = &changer});
  // Clicks the middle of the item through the window, so the item must really lie there and take
  // the click. A missing item ends the tap alone, not the test.
  const auto tap = [this](const QString& objectName) {
    QQuickItem* item = find(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    settle();
  };
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    // Runs the menu entry by its id, without opening the attach menu first.
    composer->runAttachEntry(QStringLiteral("voice-changer"));
    settle();
    auto* sheet = topDialog<VoiceChangerModel>();
    ASSERT_NE(sheet, nullptr);
    save("voice-changer-idle" + suffix);
    EXPECT_TRUE(shown("voice-changer-record"));
    EXPECT_FALSE(shown("voice-changer-send"));
    tap(QStringLiteral("voice-preset-robot"));
    EXPECT_EQ(sheet->preset(), "robot");
    // Every voice, the title and the microphone are drawn; only the chosen
    // voice's icon is in the primary colour.
    const QColor primary = AppTheme::of(engine).property("primary").value<QColor>();
    QImage shot = view.grabWindow();
    EXPECT_TRUE(drawnIcon(shot, find(QStringLiteral("dialog-icon")), 15));
    EXPECT_TRUE(drawnIcon(shot, find(QStringLiteral("voice-changer-record-icon")), 40));
    for (const VoicePreset& preset : voiceChangerPresets) {
      SCOPED_TRACE(preset.id);
      QQuickItem* icon = find(QStringLiteral("voice-preset-icon-") + QLatin1String(preset.id));
      EXPECT_TRUE(drawnIcon(shot, icon, 25));
      // Counts pixels in the primary colour. The chosen voice needs more than 25 and the rest may
      // have at most two, so a wrong highlight fails in either direction.
      const int primaryInk = inkedPixels(shot, *icon, primary);
      if (QLatin1String(preset.id) == QLatin1String("robot")) {
        EXPECT_GT(primaryInk, 25);
      } else {
        EXPECT_LT(primaryInk, 3);
      }
    }

    tap(QStringLiteral("voice-changer-record"));
    // The clock shows whole seconds rounded down, so 3,400 ms read as "0:03".
    clock.advance(3'400);
    EXPECT_EQ(find(QStringLiteral("voice-changer-clock"))->property("text").toString(), "0:03 / 1:00  ·  再点一下结束");
    save("voice-changer-recording" + suffix);
    EXPECT_EQ(find(QStringLiteral("voice-changer-record-icon"))->property("name").toString(), "stop");
    EXPECT_TRUE(drawnIcon(view.grabWindow(), find(QStringLiteral("voice-changer-record-icon")), 60)) << "filled";
    // The same button ends the recording. The fake effect then delivers its clip, and the record
    // button gives way to play and send.
    tap(QStringLiteral("voice-changer-record"));
    EXPECT_EQ(find(QStringLiteral("voice-changer-status"))->property("text").toString(), "0:04");
    EXPECT_TRUE(find(QStringLiteral("voice-changer-send"))->isEnabled());
    EXPECT_FALSE(shown("voice-changer-record"));
    save("voice-changer-ready" + suffix);
    EXPECT_TRUE(drawnIcon(view.grabWindow(), find(QStringLiteral("voice-changer-play-icon")), 30));
    tap(QStringLiteral("voice-changer-send"));
    // Sending closes the dialog, so the dark pass opens a fresh one.
    EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  }
  // One clip from each of the two passes.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[0].startsWith("voice_") && sent[0].endsWith(".wav")) << sent[0].toStdString();
}

TEST_F(ComposerScreens, TheSendConfirmationsShowWhatGoesLightAndDark) {
  QTemporaryDir folder;
  // Returns the full path. The file is closed when the lambda ends, so its bytes are on disk
  // before the composer reads them.
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  QImage photo(800, 600, QImage::Format_ARGB32);
  photo.fill(QColor(0x4C, 0xAF, 0x50));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  photo.save(&buffer, "PNG");
  const QString picture = write("照片.png", png);
  // Filler bytes with a telling extension: the confirmation lists these files without needing
  // valid contents.
  const QString pdf = write("report.pdf", QByteArray(5000, 'x'));
  const QString song = write("song.mp3", QByteArray(3000, 'x'));
  // This does not decode as a video, and the first-frame item is expected to be shown all the
  // same.
  const QString clip = write("clip.mp4", QByteArray("not a video"));

  view.resize(760, 560);  // the picture's preview with the title and the buttons
  WindowSendConfirm confirm(ui);
  WindowFilePicker picker;
  SystemClipboard clipboard;
  composer->useDevices({.picker = picker, .clipboard = clipboard, .clock = clock, .sendConfirm = &confirm});
  // The send waits on its confirmation, which leaves time to save the picture. Dismissing it ends
  // the task with nothing sent, as the check on `sent` at the end confirms.
  const auto shows = [this](const QStringList& paths, const QString& shot, const char* part) {
    auto asking = composer->sendPaths(paths);
    settle();
    save(shot);
    EXPECT_TRUE(shown(QString::fromLatin1(part))) << shot.toStdString();
    topDialog<DialogModel>()->dismiss();
    await(std::move(asking));
  };
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    shows({picture}, "send-confirm-picture" + suffix, "send-confirm-preview");
    shows({picture, pdf, song}, "send-confirm-files" + suffix, "send-confirm-list");
    shows({clip}, "send-confirm-video" + suffix, "video-first-frame");

    // The same 800 px wide picture, this time from the clipboard. Its preview is scaled down to
    // 520 px.
    QGuiApplication::clipboard()->setImage(photo);
    auto pasting = composer->pasteImage();
    settle();
    save("send-confirm-pasted" + suffix);
    EXPECT_TRUE(shown("send-confirm-preview"));
    EXPECT_EQ(find(QStringLiteral("send-confirm-preview"))->width(), 520);
    topDialog<DialogModel>()->dismiss();
    await(std::move(pasting));
  }
  // The clipboard belongs to the whole process, so the picture is removed before other tests can
  // come across it.
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ComposerScreens, TheStickerPageLightAndDarkSendsATappedSticker) {
  composer->toggleEmoji();
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-0")), "clicked");
    settle();
    EXPECT_TRUE(shown(QStringLiteral("emoji-stickers")));
    EXPECT_TRUE(shown(QStringLiteral("sticker-add")));
    EXPECT_TRUE(shown(QStringLiteral("sticker-select")));
    EXPECT_TRUE(shown(QStringLiteral("sticker-manage")));
    ASSERT_NE(find(QStringLiteral("sticker-b")), nullptr);
    save(dark ? "composer-stickers-dark" : "composer-stickers-light");
    EXPECT_TRUE(drawnIcon(view.grabWindow(), find(QStringLiteral("sticker-add-icon")), 20));

    composer->stickers()->startSelecting();
    // While selecting, a tap marks the sticker instead of sending it. The check mark looked for
    // below is that of "a", which was not tapped, so marks appear on unchosen cells too.
    composer->stickers()->tap(QStringLiteral("b"));
    settle();
    EXPECT_TRUE(shown(QStringLiteral("sticker-select-send")));
    EXPECT_TRUE(shown(QStringLiteral("sticker-check-a")));
    EXPECT_FALSE(shown(QStringLiteral("sticker-select")));
    save(dark ? "composer-stickers-picking-dark" : "composer-stickers-picking-light");
    composer->stickers()->cancelSelecting();
    // Leaves the sticker page, so the dark pass enters it anew through its tab.
    QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-1")), "clicked");
  }
  QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-0")), "clicked");
  QQuickItem* cell = find(QStringLiteral("sticker-b"));
  QTest::mouseClick(&view, Qt::LeftButton, {}, cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
  settle();
  // Exactly one entry: the tap outside selecting sent the sticker at once, and the two cancelled
  // selections sent nothing.
  EXPECT_EQ(sent, QList<QString>{"sticker image/png"});

  // With no stickers left, the page shows a hint and drops the select button. The composer has to
  // be refreshed to notice the change.
  stickerList.clear();
  composer->refresh();
  settle();
  EXPECT_TRUE(shown(QStringLiteral("sticker-hint")));
  EXPECT_FALSE(shown(QStringLiteral("sticker-select")));
  save("composer-stickers-empty-light");
}

// The emoji button is the smileys tab's drawing, not the font's face: an
// outline while the panel is closed, filled in the primary colour on the
// selected ground while it is open.
TEST_F(ComposerScreens, TheEmojiButtonDrawsTheSmileyOutlinedAndFilledWhileOpen) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    AppTheme::of(engine).setDark(dark);
    // Looks the shape up again after a drawn frame, so the properties and pixels read next belong
    // to the button's current state.
    const auto smiley = [&] {
      frame();
      return velaro::testing::findItem(find(QStringLiteral("composer-emoji")), QStringLiteral("theme-glyph-shape"));
    };
    QQuickItem* closed = smiley();
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->property("name").toString(), "smiley");
    EXPECT_FALSE(closed->property("filled").toBool());
    EXPECT_EQ(closed->property("color").value<QColor>(),
              AppTheme::of(engine).property("onSurfaceVariant").value<QColor>());
    const QImage closedShot = view.grabWindow();
    EXPECT_TRUE(drawnIcon(closedShot, closed, 20));
    // Counted in the closed state's own colour and kept for comparison with the open state below.
    const int outline = inkedPixels(closedShot, *closed, closed->property("color").value<QColor>());

    composer->toggleEmoji();
    QQuickItem* open = smiley();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->property("name").toString(), "smiley");
    EXPECT_TRUE(open->property("filled").toBool());
    const QColor primary = AppTheme::of(engine).property("primary").value<QColor>();
    EXPECT_EQ(open->property("color").value<QColor>(), primary);
    const QImage openShot = view.grabWindow();
    EXPECT_TRUE(drawnIcon(openShot, open, 100));
    // Colour alone would not show a fill. Having more than twice the outline's pixels does: an
    // outline of 60 would call for at least 121.
    EXPECT_GT(inkedPixels(openShot, *open, primary), 2 * outline) << "filled, not the outline again";
    composer->toggleEmoji();
  }
}

TEST_F(ComposerScreens, TheEmojiPagesLightAndDarkDrawColourGlyphsAndInsertAtTheCaret) {
  composer->toggleEmoji();
  // Carries the pixel count of the filled smiley from the first block of a pass to the second,
  // where the same tab is no longer selected.
  int smileyFilled = 0;
  frame();
  EXPECT_NE(find(QStringLiteral("emoji-1")), nullptr);
  EXPECT_EQ(find(QStringLiteral("emoji-2")), nullptr) << "a page is made once it comes into view, not all at once";
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    settle();
    EXPECT_TRUE(shown(QStringLiteral("emoji-1")));
    cellsDrawn(QStringLiteral("emoji-1"));
    {
      // The smileys' tab is filled in the primary colour; the others are
      // outlines in the outline colour, each its own drawing; and the key.
      const QImage tabs = view.grabWindow();
      QQuickItem* selected = find(QStringLiteral("emoji-tab-selected"));
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(selected->property("name").toString(), "smiley");
      EXPECT_TRUE(selected->property("filled").toBool());
      EXPECT_EQ(selected->property("color").value<QColor>(), AppTheme::of(engine).property("primary").value<QColor>());
      EXPECT_TRUE(drawnIcon(tabs, selected, 100));
      smileyFilled = inkedPixels(tabs, *selected, selected->property("color").value<QColor>());
      QStringList names{QStringLiteral("smiley")};
      for (int tab = 0; tab < 9; ++tab) {
        // Tab 1 is the selected one, already checked above under its own object name.
        if (tab == 1) continue;
        SCOPED_TRACE(tab);
        QQuickItem* icon = find(QStringLiteral("emoji-tab-icon-%1").arg(tab));
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->property("filled").toBool());
        EXPECT_TRUE(drawnIcon(tabs, icon, 15));
        names.append(icon->property("name").toString());
      }
      // The smiley and the eight other tabs give nine names. Two tabs sharing a drawing would
      // leave fewer.
      names.removeDuplicates();
      EXPECT_EQ(names.size(), 9) << "a symbol a tab";
      EXPECT_TRUE(drawnIcon(tabs, find(QStringLiteral("emoji-backspace-icon")), 20));
    }
    save("composer-emoji-smileys" + suffix);
    const QImage smileys = view.grabWindow();
    // At least a twentieth of the page must be colourful, which glyphs drawn in a single text
    // colour would not reach.
    EXPECT_GT(colourfulShare(smileys, *find(QStringLiteral("emoji-1"))), 0.05);

    QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-7")), "clicked");
    cellsDrawn(QStringLiteral("emoji-7"));
    save("composer-emoji-symbols" + suffix);
    QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-8")), "clicked");
    settle();
    EXPECT_EQ(composer->emojiPanel()->page(), 8);
    EXPECT_TRUE(shown(QStringLiteral("emoji-8")));
    EXPECT_TRUE(shown(QStringLiteral("emoji-tab-selected-bg")));
    {
      QQuickItem* smiley = find(QStringLiteral("emoji-tab-icon-1"));
      ASSERT_NE(smiley, nullptr);
      // Taken while the flags tab is selected, so the smiley is back to its outline.
      const int outline = inkedPixels(view.grabWindow(), *smiley, smiley->property("color").value<QColor>());
      EXPECT_GT(outline, 15);
      EXPECT_GT(smileyFilled, outline * 3 / 2) << "filled while selected, an outline once not";
    }
    cellsDrawn(QStringLiteral("emoji-8"));
    save("composer-emoji-flags" + suffix);
    EXPECT_GT(colourfulShare(view.grabWindow(), *find(QStringLiteral("emoji-8"))), 0.05);
    // Back to the smileys for the dark pass, and after the loop for the clicks on the first page.
    QMetaObject::invokeMethod(find(QStringLiteral("emoji-tab-1")), "clicked");
  }

  // A tapped emoji goes in at the field's caret; the key deletes it whole.
  QQuickItem* field = find(QStringLiteral("composer-field"));
  type(QStringLiteral("ab"));
  field->forceActiveFocus();
  // Puts the caret between the two letters, so an emoji appended at the end would be noticed.
  field->setProperty("cursorPosition", 1);
  const auto click = [this](QQuickItem* item, QPointF at) {
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    settle();
  };
  QQuickItem* grid = find(QStringLiteral("emoji-1"));
  // A point near the grid's corner falls on the first cell, the emoji expected in the text.
  click(grid, QPointF(10, 10));
  EXPECT_EQ(composer->text(), "a😀b");
  EXPECT_EQ(field->property("text").toString(), "a😀b");
  QQuickItem* backspace = find(QStringLiteral("emoji-backspace"));
  // The caret now stands behind the emoji, so one click has to remove both of its UTF-16 units.
  // The field keeps the focus throughout, which the last check of this step confirms.
  click(backspace, QPointF(backspace->width() / 2, backspace->height() / 2));
  EXPECT_EQ(composer->text(), "ab");
  EXPECT_TRUE(field->hasActiveFocus());

  // Held, it deletes nothing for 400 ms after the hold begins, then a
  // letter every 80 ms until the finger lifts.
  composer->useClock(clock);
  type(QStringLiteral("abcdef"));
  field->setProperty("cursorPosition", 6);
  const QPoint onKey = backspace->mapToScene(QPointF(backspace->width() / 2, backspace->height() / 2)).toPoint();
  QTest::mousePress(&view, Qt::LeftButton, {}, onKey);
  // The press first has to count as a hold and then wait out the delay before repeating. One
  // millisecond short of that sum nothing may be gone; the next millisecond takes the first
  // letter.
  clock.advance(HoldGesture::kHoldMs + EmojiPanelModel::kRepeatAfterMs - 1);
  EXPECT_EQ(composer->text(), "abcdef");
  clock.advance(1);
  EXPECT_EQ(composer->text(), "abcde");
  clock.advance(EmojiPanelModel::kRepeatEveryMs);
  EXPECT_EQ(composer->text(), "abcd");
  QTest::mouseRelease(&view, Qt::LeftButton, {}, onKey);
  clock.advance(1000);
  EXPECT_EQ(composer->text(), "abcd") << "lifting it stops, and is no tap";
}

TEST_F(ComposerScreens, TheFieldDrawsEmojiInTheColourFontAndWhatIsTypedAfterThemInItsOwn) {
  QQuickItem* field = find(QStringLiteral("composer-field"));
  ASSERT_NE(field, nullptr);
  // A heart, a variation selector, a joiner and a flame: five UTF-16 units that must be drawn as a
  // single glyph.
  const QString joined = QStringLiteral("❤️‍🔥");
  type(QStringLiteral("好") + joined);
  field->forceActiveFocus();
  field->setProperty("cursorPosition", 1 + joined.size());
  // Digits and "#" also exist in emoji fonts as parts of keycaps, so they are the characters most
  // likely to stay in the colour font after an emoji.
  typeKeys("1#");
  settle();
  EXPECT_EQ(composer->text(), QStringLiteral("好") + joined + QStringLiteral("1#"));
  // One run of one glyph for the whole sequence. A font that could not join the parts would give
  // more.
  const QList<QPair<QString, qsizetype>> whole = {{QStringLiteral("Noto Color Emoji"), 1}};
  EXPECT_EQ(fontsOf(*field, 1, static_cast<int>(joined.size())), whole);
  // Positions 0, 6 and 7: the character before the emoji, then "1" and "#" after its five units.
  for (const int at : {0, 1 + static_cast<int>(joined.size()), 2 + static_cast<int>(joined.size())}) {
    for (const auto& [family, count] : fontsOf(*field, at, 1)) EXPECT_NE(family, "Noto Color Emoji") << at;
  }
}

TEST_F(ComposerScreens, EnterInTheFieldSendsAndShiftEnterBreaksTheLine) {
  QQuickItem* field = find(QStringLiteral("composer-field"));
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  typeKeys("one");
  QTest::keyClick(&view, Qt::Key_Return, Qt::ShiftModifier);
  typeKeys("two");
  EXPECT_EQ(field->property("text").toString(), "one\ntwo");
  QTest::keyClick(&view, Qt::Key_Return);
  settle();
  // The line break from Shift+Enter is part of the text that is sent, and the plain Enter added
  // none of its own.
  EXPECT_EQ(sent, QList<QString>{"one\ntwo"});
  EXPECT_EQ(field->property("text").toString(), "");
  QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);  // nothing to send
  settle();
  EXPECT_EQ(sent.size(), 1);

  // The field grows to 8 lines and scrolls beyond them.
  QQuickItem* box = find(QStringLiteral("composer-field-box"));
  // Lays the window out before reading, as the box's height follows the text only after a frame.
  const auto heightWith = [&](const QString& text) {
    type(text);
    frame();
    return box->height();
  };
  const qreal threeLines = heightWith(QStringLiteral("1\n2\n3"));
  const qreal eightLines = heightWith(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
  expectFirstLineAt(12);
  // Seven lines of two units and a last one of a single unit make 15, so this is the end of the
  // eighth line.
  EXPECT_LE(lineInBox(15).bottom(), textBottom());  // the eighth line
  const QString twelve = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
  // Called for the layout alone; the height is read from the box below.
  heightWith(twelve);
  EXPECT_GT(eightLines, threeLines);
  EXPECT_NEAR(box->height(), eightLines, 1);
  // Moving the caret to the end makes the box scroll. The caret must then lie fully inside it,
  // above the bottom padding.
  field->setProperty("cursorPosition", twelve.size());
  frame();
  const QRectF caret = caretInBox();
  EXPECT_GE(caret.top(), 0);
  EXPECT_LE(caret.bottom(), textBottom());
  EXPECT_LT(lineInBox(0).top(), 0);  // scrolled up out of the box
  save("composer-twelve-lines-light");
}

TEST_F(ComposerScreens, TheAttachMenuLightAndDarkRunsItsEntries) {
  WindowFilePicker picker;
  SystemClipboard clipboard;
  composer->useDevices({.picker = picker, .clipboard = clipboard, .clock = clock});
  // Gives null unless the menu is the one open dialog, so a leftover dialog shows up as a failure.
  const auto openMenu = [this]() -> MenuModel* {
    QMetaObject::invokeMethod(find(QStringLiteral("composer-add")), "clicked");
    settle();
    return ui.dialogList()->rowCount() == 1 ? qobject_cast<MenuModel*>(ui.dialogList()->at(0)) : nullptr;
  };
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    MenuModel* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    save(dark ? "composer-attach-menu-dark" : "composer-attach-menu-light");
    // Takes the focus away from the field on purpose, so finding it there after the dismissal
    // proves that closing the menu gives it back.
    find(QStringLiteral("composer-add"))->forceActiveFocus();
    menu->dismiss();
    settle();
    EXPECT_TRUE(find(QStringLiteral("composer-field"))->hasActiveFocus());
  }

  MenuModel* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  QStringList labels;
  for (const QVariant& entry : menu->entries()) labels.append(entry.toMap()["label"].toString());
  EXPECT_EQ(labels, (QStringList{"照片和视频", "文件", "粘贴图片", "PIN 码", "阅后即焚", "置顶发送"}));
  // Entries are chosen by their place in the list checked just above: 5 is pinned sending and,
  // further down, 3 is the PIN.
  menu->choose(5);
  settle();
  EXPECT_TRUE(composer->pinSend());
  EXPECT_EQ(find(QStringLiteral("composer-field"))->property("placeholderText").toString(), "置顶发送");

  // The answer must be in place before the entry is chosen, because the scripted sheet takes it as
  // soon as it is asked.
  scripted.pinSetupAnswers = {PinSeal{"abcd", ""}};
  openMenu()->choose(3);
  settle();
  EXPECT_EQ(scripted.pinSetups.size(), 1);
  EXPECT_TRUE(shown(QStringLiteral("composer-pin-chip")));

  // A right click in the field offers the picture on the clipboard.
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Set before the right click, as the field's menu offers what the clipboard holds at that
  // moment.
  QGuiApplication::clipboard()->setImage(picture);
  QQuickItem* field = find(QStringLiteral("composer-field"));
  QTest::mouseClick(&view, Qt::RightButton, {}, field->mapToScene(QPointF(20, field->height() / 2)).toPoint());
  settle();
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  auto* fieldMenu = qobject_cast<MenuModel*>(ui.dialogList()->at(0));
  ASSERT_NE(fieldMenu, nullptr);
  ASSERT_EQ(fieldMenu->entries().size(), 1);
  EXPECT_EQ(fieldMenu->entries()[0].toMap()["label"].toString(), "粘贴图片");
  fieldMenu->dismiss();
  // Removes the picture from the clipboard, which outlives this test.
  QGuiApplication::clipboard()->clear();
}

}  // namespace
}  // namespace velaro::app
