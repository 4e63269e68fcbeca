// Renders the shared chat elements offscreen, light and dark, with Chinese
// and emoji text, saves the pictures in the build folder (screens/) and
// checks what each element shows.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>

#include "chat/chat_links_list_model.h"
#include "message_builders.h"
#include "network/transport_errors.h"
#include "support/build_paths.h"
#include "runtime/virtual_clock.h"
#include "ui/app_theme.h"
#include "ui/ui_clock.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

QByteArray pngOf(QColor color) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format has to be named, as a buffer has no file suffix to take it from.
  image.save(&buffer, "PNG");
  return bytes;
}

// No page answers: the menu shows site names and letters.
class NoPages final : public LinkFetcher {
 public:
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl /*url*/, qint64 /*maxBytes*/) override {
    throw SocketException(QStringLiteral("no route"));
    // Never reached, but a co_return is what makes this function a coroutine: the exception is
    // then kept in the task and rises where it is awaited, rather than out of the call itself.
    co_return std::nullopt;
  }
};

// One column holding the elements under test. The tests reach them by objectName, so a name
// changed here must change there too. picturePng, pictureSvg, brokenPicture and chatLinks are not
// declared in the scene; they come from the engine's root context, which SetUp fills.
const char* const kScene = R"(
import QtQuick
import QtQuick.Layouts
import Sorvani.App

Rectangle {
    width: 640
    height: 860
    color: AppTheme.surface
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        SectionLabel { text: "头像 Avatars" }
        Row {
            spacing: 10
            SidAvatar { seed: "SIDA"; label: "小明" }
            SidAvatar { seed: "SIDB"; label: "😀 smile"; rounded: true }
            SidAvatar { seed: "SIDC"; label: "" }
            ChatAvatar { objectName: "avatar-picture"; seed: "SIDD"; label: "d"; picture: picturePng }
            ChatAvatar { objectName: "avatar-broken"; seed: "SIDE"; label: "错"; picture: brokenPicture }
            BroadcastAvatar { size: 20 }
        }
        Row {
            spacing: 8
            FriendName { name: "王小二的备注名字"; muted: true }
            BroadcastTag {}
            KindTag { label: "群聊"; tint: AppTheme.error }
        }
        UnreadDivider { Layout.fillWidth: true }
        UnreadDivider { objectName: "unread-divider-hidden"; shown: false }
        NudgeNote {
            objectName: "nudge"
            Layout.fillWidth: true
            storedText: "我拍了拍Bob"
            participants: ["me", "bob"]
            viewerSid: "me"
            names: ({ me: "我", bob: "鲍勃 Bob 🐶" })
            tappableNames: true
        }
        NudgeNote {
            Layout.fillWidth: true
            storedText: "旧的拍一拍文字"
            participants: []
        }
        Row {
            spacing: 10
            SiteIcon { address: "https://www.github.com/x" }
            SiteIcon { address: "https://例子.cn" }
            SiteIcon { objectName: "icon-picture"; address: "https://a.example"; iconBytes: picturePng }
            SiteIcon { objectName: "icon-svg"; address: "https://b.example"; iconBytes: pictureSvg }
            SiteIcon { objectName: "icon-broken"; address: "https://c.example"; iconBytes: brokenPicture }
        }
        LinkText {
            objectName: "link-marked"
            Layout.preferredWidth: 320
            address: "https://www.example.com/文章/"
            marked: true
        }
        LinkText {
            objectName: "link-plain"
            Layout.preferredWidth: 320
            address: "https://news.example.org/a/very/long/path/that/goes/on/and/on?query=1"
            pageName: "新闻 News 📰"
        }
        Text {
            text: "你好 👍 世界 🇨🇳 family 👨‍👩‍👧 第二行 😀"
            textFormat: Text.PlainText
            color: AppTheme.onSurface
            font.pixelSize: 15
        }
        PillTabs {
            objectName: "tabs"
            Layout.preferredWidth: 360
            labels: ["全部", "未读 🔴", "通知"]
            selected: 1
        }
        ChatLinksButton {
            objectName: "links-button"
            links: chatLinks
        }
        NudgeAvatar {
            objectName: "nudge-avatar"
            SidAvatar { seed: "SIDF"; label: "拍" }
        }
        Item { Layout.fillHeight: true }
    }
}
)";

// Builds the whole scene afresh for each test, in a shown window with its own engine and virtual
// clock, so that one test's theme, open menu or tapped tab cannot reach the next.
class ChatElements : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    // Puts the elements on the test's clock, which lets a test hold a row for three seconds
    // without waiting.
    setUiClock(engine, clock);
    // The context properties are set before scene.create(), because the bindings that use them are
    // evaluated while the objects are made.
    engine.rootContext()->setContextProperty(QStringLiteral("picturePng"), pngOf(QColor(0xFF2D9CDB)));
    engine.rootContext()->setContextProperty(QStringLiteral("brokenPicture"), QByteArray("not a picture"));
    engine.rootContext()->setContextProperty(QStringLiteral("chatLinks"), &chatLinks);
    engine.rootContext()->setContextProperty(
        QStringLiteral("pictureSvg"),
        QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                   "<circle cx=\"5\" cy=\"5\" r=\"4\" fill=\"#E91E63\"/></svg>"));
    QQmlComponent scene(&engine);
    scene.setData(kScene, QUrl());
    QObject* root = scene.create();
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check for a
    // scene that did not load.
    ASSERT_NE(root, nullptr) << scene.errorString().toStdString();
    view.setContent(QUrl(), &scene, root);
    view.show();
    // QImage::save does not create folders, so this one must exist before the first picture.
    QDir().mkpath(velaro::testing::screensDir());
  }

  QQuickItem* find(const QString& name) {
    // Lets queued work finish first, so that rows and sizes following from a change just made are
    // there to be found.
    QCoreApplication::processEvents();
    return findIn(view.contentItem(), name);
  }
  // Searches depth first through the visual children and returns the first match, or null when
  // there is none. It takes a starting item because some names occur more than once: both LinkText
  // elements hold a "link-mark", and only a search from the right one tells them apart.
  static QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findIn(child, name)) return found;
    }
    return nullptr;
  }

  // Declared in order of use: the cache takes the fetcher and the model takes the cache.
  // Destruction runs the other way, so the view and its items go first, then the engine, and only
  // then the model and clock they refer to.
  VirtualClock clock;
  NoPages pages;
  LinkMetaCache previews{pages};
  chat::ChatLinksListModel chatLinks{previews};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
};

// The pictures are saved for looking at, not compared with stored ones; the test fails only when
// the window gives no image or the file cannot be written.
TEST_F(ChatElements, LightAndDarkWithChineseAndEmoji) {
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    QCoreApplication::processEvents();
    // Grabbed after the events are processed, so that the colours bound to the theme have followed
    // the switch.
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString name = QStringLiteral("chat-elements-%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(name)));
  }
}

TEST_F(ChatElements, LinksMenuListsAndAnswers) {
  QQuickItem* button = find(QStringLiteral("links-button"));
  // The signal is declared in QML and has no C++ member to point at, so the spy needs the string
  // form.
  QSignalSpy chosen(button, SIGNAL(chosen(QString)));

  chatLinks.reload({});
  QMetaObject::invokeMethod(button, "open");
  EXPECT_TRUE(find(QStringLiteral("chat-links-empty"))->isVisible());
  // Closed again so that the next open starts from a shut menu with the new list.
  button->setProperty("menuOpen", false);

  // The list shows the newest first: message 2 becomes row 0 and message 1, the github address,
  // becomes row 1.
  chatLinks.reload({chat::fixtures::linkMessage("1", QStringLiteral("https://www.github.com/a")),
                    chat::fixtures::linkMessage("2", QStringLiteral("https://例子.cn/文章"))});
  QMetaObject::invokeMethod(button, "open");
  QCoreApplication::processEvents();
  EXPECT_FALSE(find(QStringLiteral("chat-links-empty"))->isVisible());
  for (const bool dark : {false, true}) {
    AppTheme::of(engine).setDark(dark);
    QCoreApplication::processEvents();
    const QString name = QStringLiteral("chat-links-menu-%1.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    ASSERT_TRUE(view.grabWindow().save(QDir(velaro::testing::screensDir()).filePath(name)));
  }
  const auto tapCentre = [this](QQuickItem* item) {
    // QTest expects window coordinates, and the scene of a view's items is its window, so the
    // item's centre is mapped there.
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  };
  tapCentre(find(QStringLiteral("chat-link-forward-1")));
  // A choice shuts the menu, so it must be opened again before the next tap.
  QMetaObject::invokeMethod(button, "open");
  tapCentre(find(QStringLiteral("chat-link-0")));
  ASSERT_EQ(chosen.count(), 2);
  // The value carries the action as a prefix; a plain tap on a row sends the bare address, as the
  // second answer shows.
  EXPECT_EQ(chosen[0][0].toString(), QStringLiteral("forward:https://www.github.com/a"));
  EXPECT_EQ(chosen[1][0].toString(), QStringLiteral("https://例子.cn/文章"));
  EXPECT_FALSE(button->property("menuOpen").toBool());

  // A row held 3 s answers its delete; lifted at 2.9 s it was a tap.
  for (const auto& [heldMs, answer] : {std::pair{2900, "https://例子.cn/文章"}, std::pair{3000, "delete:"}}) {
    SCOPED_TRACE(heldMs);
    chosen.clear();
    QMetaObject::invokeMethod(button, "open");
    QQuickItem* row = find(QStringLiteral("chat-link-0"));
    ASSERT_NE(row, nullptr);
    const QPoint at = row->mapToScene(QPointF(row->width() / 3, row->height() / 2)).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, at);
    // Time passes only on the virtual clock, between press and release. 2900 ms is still short of
    // the limit and 3000 ms just reaches it, so the pair pins the limit from both sides.
    clock.advance(heldMs);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
    // One answer for each press: after a hold has answered with the delete, letting go must not
    // add a tap.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_TRUE(chosen[0][0].toString().startsWith(QString::fromUtf8(answer))) << chosen[0][0].toString().toStdString();
  }
}

TEST_F(ChatElements, WhatEachElementShows) {
  // A picture that does not decode leaves the letter.
  EXPECT_TRUE(find(QStringLiteral("avatar-picture"))->property("showsPicture").toBool());
  // These bytes are the text "not a picture": present, but not decodable, which differs from
  // having no picture at all.
  EXPECT_FALSE(find(QStringLiteral("avatar-broken"))->property("showsPicture").toBool());
  EXPECT_TRUE(find(QStringLiteral("icon-picture"))->property("showsPicture").toBool());
  EXPECT_TRUE(find(QStringLiteral("icon-svg"))->property("showsPicture").toBool());
  EXPECT_FALSE(find(QStringLiteral("icon-broken"))->property("showsPicture").toBool());

  // The divider draws its pill where it is shown, and takes no room where not.
  QQuickItem* divider = find(QStringLiteral("unread-divider"));
  // The scene gives the first divider no objectName, so this one is the element's own default; the
  // hidden divider overrides it and cannot be found by mistake.
  ASSERT_NE(divider, nullptr);
  EXPECT_TRUE(divider->isVisible());
  EXPECT_GT(divider->implicitHeight(), 16);
  // A std::function rather than auto, because the lambda has to call itself for the children. An
  // item without a text property yields an empty string there and simply does not match.
  const std::function<bool(QQuickItem*)> saysNew = [&](QQuickItem* item) {
    if (item->property("text").toString() == u"以下为新消息") return true;
    return std::ranges::any_of(item->childItems(), saysNew);
  };
  EXPECT_TRUE(saysNew(divider));
  QQuickItem* hidden = find(QStringLiteral("unread-divider-hidden"));
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->isVisible());
  // Hiding alone would not be enough for a layout that reads the implicit height, so that must
  // drop to zero too.
  EXPECT_EQ(hidden->implicitHeight(), 0);
  // With tappable names, the other participant gets an item of their own to tap, while the viewer,
  // "me", gets none.
  EXPECT_NE(find(QStringLiteral("nudge-name-bob")), nullptr);
  EXPECT_EQ(find(QStringLiteral("nudge-name-me")), nullptr);

  EXPECT_TRUE(findIn(find(QStringLiteral("link-marked")), QStringLiteral("link-mark"))->isVisible());
  EXPECT_FALSE(findIn(find(QStringLiteral("link-plain")), QStringLiteral("link-mark"))->isVisible());
  // The shown address loses the trailing slash of the one given and keeps its Chinese path
  // readable instead of percent-encoded.
  EXPECT_EQ(findIn(find(QStringLiteral("link-marked")), QStringLiteral("link-address"))->property("text").toString(),
            QStringLiteral("https://www.example.com/文章"));

}

TEST_F(ChatElements, TapsOnTabsAndTheNudgeAvatar) {
  QQuickItem* tabs = find(QStringLiteral("tabs"));
  QSignalSpy changed(tabs, SIGNAL(changed(int)));
  const auto tapCentre = [this](QQuickItem* item) {
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
  };
  // Tab 1 is the one the scene starts with, so tapping it changes nothing and must stay silent;
  // tab 2 reports its index.
  tapCentre(find(QStringLiteral("pill-tab-1")));
  EXPECT_EQ(changed.count(), 0);
  tapCentre(find(QStringLiteral("pill-tab-2")));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toInt(), 2);

  QQuickItem* avatar = find(QStringLiteral("nudge-avatar"));
  QSignalSpy tapped(avatar, SIGNAL(tapped()));
  QSignalSpy nudged(avatar, SIGNAL(nudged()));
  // The scene leaves canNudge unset, and it is off by default: a nudge then neither signals nor
  // starts the shake.
  QMetaObject::invokeMethod(avatar, "nudge");
  EXPECT_EQ(nudged.count(), 0);
  EXPECT_EQ(avatar->property("shake").toDouble(), 0);
  avatar->setProperty("canNudge", true);
  QMetaObject::invokeMethod(avatar, "nudge");
  EXPECT_EQ(nudged.count(), 1);
  // A single click counts as a tap even where nudging is allowed.
  tapCentre(avatar);
  EXPECT_EQ(tapped.count(), 1);
}

}  // namespace
}  // namespace velaro::app
