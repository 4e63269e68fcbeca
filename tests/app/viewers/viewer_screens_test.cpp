// Renders the phone's viewers at 390 x 844 offscreen, light and dark: a
// picture, a video, an album page, a PDF and the contact picker; the PNGs
// land in the build folder (screens/).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "app/screens/dialog_layer_view.h"
#include "chat/swipe_row_state.h"
#include "fake_video_player.h"
#include "mobile/pickers/contact_pick_model.h"
#include "mobile/viewer/mobile_media_viewer_model.h"
#include "png_bytes.h"
#include "qt_await.h"
#include "quick_find.h"
#include "runtime/virtual_clock.h"
#include "screens/kit/window_ui_host.h"
#include "spin_until.h"
#include "support/build_paths.h"
#include "support/inked_pixels.h"
#include "viewers/album_page_model.h"
#include "viewers/file_viewer_models.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QByteArray landscape(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(0x4F, 0x8F, 0xD8));
  sky.setColorAt(1, QColor(0xF2, 0xC9, 0x8A));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(0x2E, 0x5E, 0x3A));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(width * 0.25, height * 1.1), width * 0.5, height * 0.45);
  painter.end();
  return velaro::testing::pngBytes(image);
}

// Holds one engine, one view and one dialog host per test. A test hands render() a function that
// opens a dialog and another that checks it, or, like the test of the taps, drives the view
// itself.
class PhoneViewerScreens : public ::testing::Test {
 protected:
  PhoneViewerScreens() {
    // The import path has to be known before the first QML is loaded from this engine, so it is
    // set here and not in the tests.
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    // The root item follows the view's size, so the 390 x 844 set on the next line is also the
    // size of the page.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(390, 844);
    // QImage::save does not create folders, so the target has to exist before the first picture is
    // saved.
    QDir().mkpath(velaro::testing::screensDir());
  }

  // Makes message number n with the id "m<n>", which the album test meets again in the object name
  // "album-item-m1". It is dated one hour before the virtual clock, not the system's time. The
  // thumbnail keeps the 3:2 shape of the stated 1200 x 800.
  models::Message media(int n, const char* kind, const char* caption = "") {
    return models::Message(models::Message::Fields{
        .id = QStringLiteral("m%1").arg(n),
        .at = models::timeFromMilliseconds(clock.nowMs() - 3'600'000),
        .media = MediaInfo{.kind = kind, .url = QStringLiteral("https://blob/%1").arg(n), .name = "trip.jpg",
                           .width = 1200, .height = 800, .thumb = landscape(60, 40), .caption = caption}});
  }

  // Shows the dialog, renders it for both themes and saves the pictures.
  template <class Check>
  void render(const QString& name, const std::function<DialogModel*()>& open, Check check) {
    // Each theme gets a fresh dialog layer, and open runs once for each, so it has to build a new
    // model every time and not hand back an earlier one.
    for (const bool dark : {false, true}) {
      QQuickItem* root = showDialogLayer(engine, view, dark);
      ASSERT_NE(root, nullptr);
      DialogModel* dialog = open();
      QCoreApplication::processEvents();
      // Extra turns let bindings, loaders and finished coroutines settle. A check that depends on
      // slower work still has to wait for it with spinUntil.
      for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
      // A fatal assertion inside the check returns only from the check, so the picture is still
      // taken and the dialog still dismissed.
      check(root);
      const QImage shot = view.grabWindow();
      ASSERT_FALSE(shot.isNull());
      ASSERT_TRUE(shot.save(QDir(velaro::testing::screensDir()).filePath(name + (dark ? "-dark.png" : "-light.png"))));
      // The dialog goes first and its events are handled while its items still exist; only then is
      // the view emptied for the next theme.
      dialog->dismiss();
      QCoreApplication::processEvents();
      view.setContent(QUrl(), nullptr, nullptr);
    }
  }

  // Opens the phone viewer on the given entries with the page at index initial in front. The
  // actions are stubs that finish at once, so the tests look at the viewer itself and not at what
  // an action does.
  DialogModel* showViewer(QList<ViewerEntry> items, int initial) {
    ViewerActions actions;
    actions.forward = [](models::Message) -> QCoro::Task<void> { co_return; };
    actions.remove = [](models::Message, QPointF) -> QCoro::Task<void> { co_return; };
    actions.favorite = [](models::Message) -> QCoro::Task<void> { co_return; };
    actions.sendReply = [](models::Message, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    actions.react = [](models::Message, QString) -> QCoro::Task<void> { co_return; };
    MediaViewerRequest request{.entries = std::move(items), .initial = initial, .actions = actions};
    // Every entry opens as the same generated picture, so no request goes to the URL that the
    // message carries.
    request.open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return landscape(1200, 800); };
    // Only the folder is made; no clip is written at the returned path. That is enough because the
    // factory below supplies a FakeVideoPlayer.
    request.openFile = [this](MediaInfo) -> QCoro::Task<QString> {
      QDir().mkpath(temp.filePath("v"));
      co_return temp.filePath("v/clip.mp4");
    };
    auto* model = new MobileMediaViewerModel(
        std::move(request),
        {.ui = ui,
         .clock = clock,
         .gallery = &gallery,
         .video = VideoPageServices{.clock = clock,
                                    .makePlayer = [] { return std::unique_ptr<VideoPlayer>(new FakeVideoPlayer); },
                                    .tempFolder = [this] { return temp.path(); }}},
        &ui);
    // The task of the shown dialog has to outlive this function, so it is kept in the fixture.
    // Showing another dialog replaces it, which render() does only after dismissing the one
    // before.
    showing.emplace(ui.show(model));
    return model;
  }

  static QQuickItem* find(const QString& objectName, QQuickItem* from) {
    return velaro::testing::findItem(from, objectName);
  }

  // The order of these members matters: ui refers to clock and view to engine, so each is declared
  // after what it uses. Destruction runs the other way round, which ends showing first, while ui,
  // the view and the engine still exist.
  VirtualClock clock{1'700'000'000'000};
  WindowUiHost ui{clock};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
  QTemporaryDir temp;
  // No test here saves anything, so the folders need not exist.
  media::FolderMediaSaver gallery{QStringLiteral("/nowhere"), QStringLiteral("/nowhere")};
  std::optional<velaro::testing::TaskOutcome<std::optional<QVariant>>> showing;
};

TEST_F(PhoneViewerScreens, APictureWithItsCaptionReplyRowStripAndActions) {
  // Only the first entry, the one shown, has a caption. Three entries make the strip of thumbnails
  // appear; the video test shows the opposite case with a single one.
  const QList<ViewerEntry> items{{.message = media(1, "image", "傍晚的海边，风很大"), .sender = "周晓雨"},
                                 {.message = media(2, "image"), .sender = "周晓雨"},
                                 {.message = media(3, "video"), .sender = "周晓雨"}};
  render("mobile-viewer-picture", [&] { return showViewer(items, 0); }, [&](QQuickItem* root) {
    ASSERT_NE(find("mobile-media-viewer", root), nullptr);
    EXPECT_EQ(find("viewer-sender", root)->property("text").toString(), "周晓雨");
    EXPECT_TRUE(find("viewer-time", root)->property("text").toString().startsWith("今天 "));
    EXPECT_TRUE(find("viewer-reply-pill", root)->isVisible());
    EXPECT_TRUE(find("viewer-strip", root)->isVisible());
    EXPECT_NE(find("viewer-strip-2", root), nullptr);
    // The controls are drawn in white, not the font's glyphs.
    const QImage shot = view.grabWindow();
    const std::pair<const char*, const char*> controls[] = {
        {"viewer-close", "clear"},     {"viewer-save", "paste-all"}, {"viewer-forward", "forward-arrow"},
        {"viewer-favorite", "favorite"}, {"viewer-delete", "delete"},
    };
    for (const auto& [button, drawing] : controls) {
      EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find(button, root), drawing, 15)) << button;
    }
  });
}

// The bars take their own taps: "回复…" opens the reply field, which stays
// open, and no tap on the bars hides them; a tap on the picture does.
TEST_F(PhoneViewerScreens, TapsOnTheBarsActThereWithoutHidingThem) {
  // One theme is enough, as this test looks at behaviour and saves no picture, so it opens and
  // dismisses the viewer without render().
  QQuickItem* root = showDialogLayer(engine, view, false);
  ASSERT_NE(root, nullptr);
  DialogModel* viewer = showViewer({{.message = media(1, "image", "傍晚的海边"), .sender = "周晓雨"}}, 0);
  velaro::testing::spinUntil([&] { return find("viewer-reply-pill", root) != nullptr; });
  // Clicks the middle of the named item. The view is grabbed first because that renders a frame,
  // so the item's place is up to date when it is mapped to the scene. The item is looked up again
  // for every tap, since an earlier one may have changed the page.
  const auto tap = [&](const QString& objectName) {
    (void)view.grabWindow();
    QQuickItem* item = find(objectName, root);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
  };
  tap("viewer-reply-pill");
  // The field is checked for focus only after the model says it is composing, as it takes the
  // place of the pill.
  velaro::testing::spinUntil([&] { return viewer->property("composing").toBool(); });
  EXPECT_TRUE(find("viewer-reply-field", root)->hasActiveFocus());
  EXPECT_TRUE(viewer->property("barsVisible").toBool());
  tap("viewer-sender");
  EXPECT_TRUE(viewer->property("composing").toBool()) << "the reply field stays";
  EXPECT_TRUE(viewer->property("barsVisible").toBool());
  // The first tap on the picture only ends the reply; the second one, with no reply open, hides
  // the bars.
  tap("viewer-picture");
  EXPECT_FALSE(viewer->property("composing").toBool()) << "a tap on the picture ends the reply";
  tap("viewer-picture");
  EXPECT_FALSE(viewer->property("barsVisible").toBool());
  viewer->dismiss();
}

TEST_F(PhoneViewerScreens, AVideoPageWithItsControls) {
  const QList<ViewerEntry> items{{.message = media(3, "video"), .sender = "周晓雨"}};
  render("mobile-viewer-video", [&] { return showViewer(items, 0); }, [&](QQuickItem* root) {
    // The path comes from a coroutine and the player then loads, so the play button may appear
    // later than the turns render() has already made.
    velaro::testing::spinUntil([&] { return find("video-play", root) && find("video-play", root)->isVisible(); });
    ASSERT_NE(find("viewer-video", root), nullptr);
    EXPECT_EQ(find("video-length", root)->property("text").toString(), "1:00");
    EXPECT_FALSE(find("viewer-strip", root)->isVisible()) << "one item: no strip";
    const QImage shot = view.grabWindow();
    // The button shows the pause drawing because the page in front starts to play by itself.
    EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find("video-play", root), "pause", 100)) << "filled, as it plays";
    QQuickItem* sound = find("video-mute-icon", root);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->property("name").toString(), "sound");
    EXPECT_TRUE(velaro::testing::drawnIcon(shot, sound, 15));
  });
}

TEST_F(PhoneViewerScreens, AnAlbumPage) {
  QList<models::Message> album;
  // The messages get the ids m1 to m5 and the fourth is a video, so the grid has both kinds; the
  // subtitle counts them together as 5.
  for (int n = 1; n <= 5; ++n) album.append(media(n, n == 4 ? "video" : "image"));
  render("mobile-album-page", [&]() -> DialogModel* {
    AlbumPageRequest request{.messages = album, .senderName = "周晓雨", .initial = 0};
    request.open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return landscape(1200, 800); };
    request.forwardAll = [] {};
    request.saveable = album;
    request.remove = []() -> QCoro::Task<bool> { co_return false; };
    auto* model = new AlbumPageModel(request, {.ui = ui, .gallery = &gallery}, &ui);
    showing.emplace(ui.show(model));
    return model;
  }, [&](QQuickItem* root) {
    ASSERT_NE(find("album-page", root), nullptr);
    EXPECT_EQ(find("album-subtitle", root)->property("text").toString(), "5 项");
    EXPECT_TRUE(find("album-menu", root)->isVisible());
    EXPECT_NE(find("album-item-m1", root), nullptr);
    const QImage shot = view.grabWindow();
    EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find("album-menu", root), "more", 10));
    EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find("album-back", root), "arrow-left", 10));
  });
}

TEST_F(PhoneViewerScreens, APdfInTheApp) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner scope ends the document: the painter goes first, then the writer, which completes
    // the PDF in the buffer. Reading pdf before that would give an unfinished file.
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(28);
    painter.setFont(font);
    painter.drawText(400, 900, QStringLiteral("季度报告 · Quarterly report"));
    // QPdfWriter counts 1200 units to the inch by default, so this box is about 6.7 by 3.3 inches
    // and the text starts a third of an inch from the left.
    painter.drawRect(400, 1200, 8000, 4000);
    writer.newPage();
    painter.drawText(400, 900, QStringLiteral("第二页"));
  }
  render("mobile-pdf-viewer", [&]() -> DialogModel* {
    // The name is long on purpose: it has to be wider than the title's room on a 390 wide page for
    // the check of the cut title to hold.
    auto* model = new PdfViewerModel(pdf, {.name = "2026 年第一季度项目进展报告（最终版，请勿外传）.pdf"}, ui, {}, &ui);
    showing.emplace(ui.show(model));
    return model;
  }, [&](QQuickItem* root) {
    // The pages are not ready right after opening, so the check waits for the page indicator
    // before it looks at anything else.
    velaro::testing::spinUntil([&] { return find("pdf-indicator", root) && find("pdf-indicator", root)->isVisible(); });
    ASSERT_NE(find("pdf-viewer", root), nullptr);
    EXPECT_TRUE(find("pdf-indicator", root)->isVisible());
    EXPECT_TRUE(find("file-viewer-title", root)->property("truncated").toBool()) << "a long name is cut";
    const QImage shot = view.grabWindow();
    EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find("file-viewer-back", root), "back", 10));
    EXPECT_TRUE(velaro::testing::drawnGlyph(shot, find("file-viewer-save", root), "paste-all", 10));
  });
}

TEST_F(PhoneViewerScreens, TheContactPicker) {
  QList<FriendPtr> friends;
  const QStringList names{"Amy", "Bob", "陈静", "David", "王磊", "Eva", "赵敏"};
  for (int n = 0; n < names.size(); ++n) {
    // The ids follow the order of names, from S-0 for Amy to S-6 for 赵敏; the toggles below rely on
    // that.
    auto contact = std::make_shared<models::Friend>(QStringLiteral("S-%1").arg(n));
    contact->nickname = names[n];
    friends.append(contact);
  }
  render("mobile-contact-pick", [&]() -> DialogModel* {
    ContactPickRequest request{.candidates = friends,
                               .blocker = [](const models::Friend& contact) -> std::optional<QString> {
                                 // A returned text is the reason why a contact cannot be picked,
                                 // and nullopt leaves the contact free. David is S-3, which no
                                 // toggle below touches.
                                 if (contact.nickname == "David") return QStringLiteral("对方版本过低，暂不能加入");
                                 return std::nullopt;
                               },
                               .limit = 3};
    auto* model = new ContactPickModel(request, &ui);
    // Amy, 陈静 and 王磊 make three, exactly the limit, which is the case where the line about the
    // limit has to show.
    model->toggle("S-0");
    model->toggle("S-2");
    model->toggle("S-4");
    showing.emplace(ui.show(model));
    return model;
  }, [&](QQuickItem* root) {
    ASSERT_NE(find("contact-pick", root), nullptr);
    EXPECT_TRUE(find("contact-pick-limit", root)->isVisible());
    EXPECT_EQ(find("contact-pick-limit", root)->property("text").toString(), "一次最多选 3 人");
  });
}

// The shared elements on one phone page: a swipe row (dragged open with the
// mouse), the dashed add row, the QR with its avatar, a pinned action.
TEST_F(PhoneViewerScreens, TheSharedElementsAndASwipeByMouse) {
  for (const bool dark : {false, true}) {
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Sorvani.App
Rectangle {
    color: AppTheme.surface
    PinnedActionLayout {
        anchors.fill: parent
        SwipeActionRow {
            objectName: "row"
            width: parent.width
            actions: [{ label: "编辑", color: AppTheme.primary }]
            Item {
                width: parent.width
                height: 64
                Text { x: 16; anchors.verticalCenter: parent.verticalCenter; text: "Swipe me"; color: AppTheme.onSurface }
            }
        }
        DashedAddRow { width: parent.width; label: "添加账号" }
        Row {
            spacing: 16
            RoundCheck { selected: true }
            RoundCheck { selected: false }
        }
        AvatarQr { size: 200; text: "im://add/abc"; seed: "S-a"; label: "Amy" }
        CenterSingleLine { singleLine: true; height: 40; Text { text: "one line"; color: AppTheme.onSurface } }
        action: FilledButton { text: "下一步" }
    }
}
)", QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The theme is set before the page is created, so its colours are right from the first frame.
    AppTheme::of(engine).setDark(dark);
    QObject* item = component.create();
    ASSERT_NE(item, nullptr) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    QQuickItem* root = qobject_cast<QQuickItem*>(item);
    QQuickItem* row = find("row", root);
    ASSERT_NE(row, nullptr);
    // A point inside the 64 high row, well to the right, which leaves room for the drag to the
    // left.
    const QPoint start = row->mapToScene({300, 30}).toPoint();
    QTest::mousePress(&view, Qt::LeftButton, {}, start);
    // Twelve moves of 15 make 180 in all, the same point where the button is released. Events are
    // handled after each move, so the row sees a continued drag and not one jump.
    for (int step = 1; step <= 12; ++step) {
      QTest::mouseMove(&view, start - QPoint(step * 15, 0));
      QCoreApplication::processEvents();
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, start - QPoint(180, 0));
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    // Fatal, because the next line follows the pointer.
    ASSERT_NE(SwipeRowState::open(), nullptr) << "a mouse drag opens the row like a swipe";
    EXPECT_EQ(SwipeRowState::open()->value(), 1);
    const QImage shot = view.grabWindow();
    ASSERT_TRUE(shot.save(QDir(velaro::testing::screensDir()).filePath(
        QStringLiteral("mobile-shared-elements") + (dark ? "-dark.png" : "-light.png"))));
    // The open row is shared by the whole process, so it is closed before the second theme starts.
    SwipeRowState::open()->close();
    // Empties the view while component, a local of the loop body, still exists.
    view.setContent(QUrl(), nullptr, nullptr);
  }
}

}  // namespace
}  // namespace velaro::app::testing
