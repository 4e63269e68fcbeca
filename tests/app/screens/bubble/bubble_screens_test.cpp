// Renders lists of bubbles of every kind offscreen, light and dark, with the
// hover bar and the message menu, and saves them as PNGs (screens/).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "app/support/message_factory.h"
#include "media/blob_errors.h"
#include "media/ffmpeg_video_prober.h"
#include "media/video_thumb_cache.h"
#include "quiet_player.h"
#include "runtime/virtual_clock.h"
#include "screens/bubble/bubble_look.h"
#include "screens/bubble/bubble_media.h"
#include "screens/bubble/message_bubble_model.h"
#include "screens/bubble/window_message_menu.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"
#include "support/colourful_pixels.h"
#include "support/glyph_fonts.h"
#include "support/spin_until.h"
#include "test_video.h"
#include "ui/app_theme.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using F = models::Message::Fields;

// The scene the tests draw. show() writes the bubble models into the bubbles property and the
// Repeater makes one MessageBubble per entry, stacked in a Column. windowWidth is 900, the width
// SetUp gives the view, so the two must change together. DialogLayer comes after the Column and so
// lies on top of it; an opened menu is drawn there.
constexpr char kList[] = R"(
import QtQuick
import Sorvani.App
Rectangle {
    property var bubbles: []
    color: AppTheme.dark ? "#0B141A" : "#EFEAE2"
    Column {
        width: parent.width
        Repeater {
            model: bubbles
            MessageBubble { required property var modelData; model: modelData; width: parent.width; windowWidth: 900 }
        }
    }
    DialogLayer { anchors.fill: parent }
}
)";

// Gives a small 4:3 picture, the same proportions as the 1600 by 1200 that picture() announces, so
// a thumb fills its frame without distortion. The white disc in the middle makes a crop or a
// stretch visible in the saved pictures.
QByteArray jpeg(QColor color) {
  QImage image(96, 72, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPoint(48, 36), 20, 20);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// A photo-like picture: a sky, a sun and hills.
QByteArray landscape(int width, int height, const char* format = "JPEG") {
  // The alpha channel matters for formats other than JPEG: they skip the sky below, so what lies
  // behind the sun and the hills stays transparent and the bubble's background shows through.
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Wrapping the pointer in a QByteArray compares the characters. Comparing two const char
  // pointers would compare addresses.
  if (QByteArray(format) == "JPEG") {
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0xFF8A65));
    sky.setColorAt(1, QColor(0x5C6BC0));
    painter.fillRect(image.rect(), sky);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFFEB3B));
  // Positions and radii are fractions of the size, so the scene scales with it. At 1600 by 1200
  // the sun's centre is (1120, 420) and its radius 180.
  painter.drawEllipse(QPointF(width * 0.7, height * 0.35), height * 0.15, height * 0.15);
  painter.setBrush(QColor(0x2E7D32));
  // The hills are ellipses centred below the bottom edge, so just their tops show. At a height of
  // 1200 this one is centred at 1320 with a vertical radius of 600 and rises to 720; the next one
  // rises to 840.
  painter.drawEllipse(QPointF(width * 0.25, height * 1.1), width * 0.6, height * 0.5);
  painter.setBrush(QColor(0x388E3C));
  painter.drawEllipse(QPointF(width * 0.85, height * 1.15), width * 0.5, height * 0.45);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Announces a 1600 by 1200 picture but carries just the tiny thumb. The tests that load real bytes
// set a url on top of this.
MediaInfo picture(const char* kind, const char* caption = "") {
  MediaInfo info = media(kind, caption);
  info.width = 1600;
  info.height = 1200;
  info.thumb = jpeg(QColor(0x3B82F6));
  return info;
}

// Holds the window, the theme host, the menu and a hand-moved clock for one test. A test calls
// add() for each bubble, then show() once, then looks items up with find() and saves pictures with
// everyTheme(). Bubbles added after show() do not appear, because the scene receives a copy of the
// list.
class BubbleScreens : public ::testing::Test {
 protected:
  // The import path and the host have to be in place before the component is created, since kList
  // imports Sorvani.App and reads AppTheme at once. If creation fails, the fatal assertion ends
  // SetUp, gtest skips the test body, and the message carries the QML errors.
  void SetUp() override {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    QQmlComponent component(&engine);
    component.setData(kList, QUrl());
    root = component.create();
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    // The root follows the view's size, so the column is as wide as the window and the edge
    // distances measured in the tests refer to the window.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setContent(QUrl(), &component, root);
    view.resize(900, 1700);
    view.show();
    QDir().mkpath(velaro::testing::screensDir());
  }

  MessageBubbleModel* add(BubbleInput input) {
    // Options a test has set itself are kept; otherwise they are worked out from the message. This
    // must happen before the input is moved into the model on the next line.
    input.options = input.options ? input.options : std::optional<MessageOptions>(optionsFor(input.message));
    bubbles.append(new MessageBubbleModel(std::move(input), clock, &menus, &view));
    return static_cast<MessageBubbleModel*>(bubbles.last());
  }
  // Just the current time is filled in, the other facts keep their defaults. The time comes from
  // the virtual clock, so the menu entries do not depend on when the test runs.
  MessageOptions optionsFor(const models::Message& message) const {
    MenuFacts facts;
    facts.now = now();
    return messageOptions(message, facts);
  }
  models::Time now() const { return models::timeFromMilliseconds(clock.nowMs()); }
  // The id is taken from the number of bubbles added so far: the first message is m0, and one
  // built without a following add() shares its id with the next. The edit runs last, so it can
  // read the time set here or replace the id. Larger minutesAgo values mean older messages.
  models::Message at(int minutesAgo, const std::function<void(F&)>& edit) {
    return message([&](F& f) {
      f.id = QStringLiteral("m%1").arg(bubbles.size());
      f.at = now() - std::chrono::minutes(minutesAgo);
      edit(f);
    });
  }
  // Order matters here: the events let the Repeater build its delegates, the grab makes the window
  // lay out and render them, and just then can a stray hover be cleared.
  void show() {
    root->setProperty("bubbles", QVariant::fromValue(bubbles));
    QCoreApplication::processEvents();
    view.grabWindow();
    // Whatever the pointer's first place hovered, the pictures start with
    // nothing hovered: in a window taller than the offscreen screen a
    // pointer move does not land where it is aimed.
    for (QObject* bubble : bubbles) static_cast<MessageBubbleModel*>(bubble)->leave();
    // Moves the virtual clock on so that a delay started by leave() can run out before anything is
    // checked or drawn.
    clock.advance(150);
  }
  // The assertions are fatal to this helper alone: a failed grab or write marks the test as
  // failed, but the caller goes on. Handling pending events first lets a theme change or an opened
  // menu reach the picture.
  void save(const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(name + QStringLiteral(".png"))));
  }
  QQuickItem* find(const QString& objectName) { return findIn(view.contentItem(), objectName); }
  // Depth-first search that returns the first match in child order, or null. Names such as
  // bubble-selection occur in many bubbles, so search from the one bubble meant; from the window's
  // root the topmost bubble wins. The item must not be null, as it is read at once.
  static QQuickItem* findIn(QQuickItem* item, const QString& objectName) {
    if (item->objectName() == objectName) return item;
    for (QQuickItem* child : item->childItems()) {
      if (QQuickItem* found = findIn(child, objectName)) return found;
    }
    return nullptr;
  }
  // Saves name-light, then name-dark, and runs the check after each picture, so it sees the theme
  // just drawn. The dark theme stays on afterwards, which matters to code that compares colours
  // later in the same test.
  void everyTheme(const QString& name, const std::function<void()>& check = {}) {
    for (const bool dark : {false, true}) {
      AppTheme::of(engine).setDark(dark);
      save(name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
      if (check) check();
    }
  }

  // The order of these members is a rule: ui takes the clock, menus takes ui, and view takes the
  // engine, so each must be built after what it uses. They are destroyed in reverse, so the view
  // goes before its engine.
  VirtualClock clock;
  WindowUiHost ui{clock};
  WindowMessageMenu menus{ui};
  QuietPlayback quiet{clock};
  QQmlEngine engine;
  QQuickView view{&engine, nullptr};
  QObject* root = nullptr;
  QList<QObject*> bubbles;
};

// Checks below address bubbles by number, m0 for the first add() and so on, and by index into the
// list. Inserting or removing a bubble shifts the later ids, so new kinds are easiest to append
// near the end.
TEST_F(BubbleScreens, TextsNoticesAndCalls) {
  add({.message = at(90, [](F& f) {
         f.system = true;
         f.text = "你们已经是好友了，开始聊天吧";
       })});
  add({.message = at(80, [](F& f) { f.text = "你好！"; })});
  add({.message = at(79, [](F& f) {
         f.out = true;
         f.text =
             "这是一段比较长的消息，用来看换行：The quick brown fox jumps over the lazy dog. "
             "日本語のテキストも表示できます。한국어도 됩니다. 😀🎉👍🏽 and a "
             "<b>tag</b> "
             "that "
             "stays "
             "text.";
       })});
  // This is m3, the bubble whose star is looked up below. It is both edited and favourited, so its
  // time line has to fit both marks.
  BubbleInput edited{.message = at(70,
                                   [](F& f) {
                                     f.out = true;
                                     f.text = "改过的消息";
                                     f.editTs = 5;
                                   }),
                     .favorited = true};
  add(edited);
  // Built for the quote alone and not added to the list. The reply names m-quoted, which no bubble
  // here has, so what the quote shows must come from the ReplyQuote handed over with it.
  const models::Message quoted = at(69, [](F& f) {
    f.out = true;
    f.text = "明天一起吃饭吗？";
  });
  BubbleInput reply{.message = at(60, [](F& f) {
                      f.text = "好呀 👍";
                      f.reply = "m-quoted";
                    })};
  reply.quote = ReplyQuote{QStringLiteral("我"), quoted, std::nullopt, true};
  reply.reactions = {{QStringLiteral("👍"), {QStringLiteral("me"), QStringLiteral("peer")}},
                     {QStringLiteral("OK"), {QStringLiteral("peer")}}};
  // The sid that decides which reactions are one's own: it is listed under 👍 and not under OK, so
  // the two chips cover both cases.
  reply.mySid = QStringLiteral("me");
  reply.nameOf = [](const QString&) { return QStringLiteral("Bob"); };
  add(reply);
  add({.message = at(50, [](F& f) { f.text = "😀😂🥹👍🏽🇨🇳"; })});
  BubbleInput translated{.message = at(49, [](F& f) {
                           f.text = "Good morning";
                           f.tr = "早上好";
                         })};
  add(translated);
  add({.message = at(40, [](F& f) {
         f.out = true;
         f.burnTtl = 30;
         f.text = "阅后即焚";
       })});
  add({.message = at(39, [](F& f) {
         f.burnTtl = 30;
         f.text = "秘密";
       })});
  BubbleInput burning{.message = at(1, [](F& f) {
                        f.burnTtl = 300;
                        f.text = "正在倒数的消息";
                        // Works because at() sets the time before it runs the edit. The message
                        // therefore counts as opened one minute before the clock's present time.
                        f.openedAt = f.at;
                      })};
  burning.playback = &quiet.playback;
  add(burning);
  BubbleInput locked{.message = at(30,
                                   [](F& f) {
                                     f.sealed = QByteArray("x");
                                     f.text.clear();
                                     f.pinHint = "我的生日";
                                   }),
                     .locked = true};
  add(locked);
  add({.message = at(29, [](F& f) { f.text = "https://example.com/welcome"; })});
  add({.message = at(20, [](F& f) {
         f.out = true;
         f.call = models::CallNote{true, false, models::CallNoteStatus::talked, 3'725'000};
       })});
  add({.message = at(19, [](F& f) {
         f.call = models::CallNote{false, true, models::CallNoteStatus::missed, 0};
       })});
  add({.message = at(10, [](F& f) {
         f.recalled = true;
         f.text.clear();
       })});
  add({.message = at(9, [](F& f) {
         f.out = true;
         f.recalled = true;
         f.text.clear();
       })});
  add({.message = at(8, [](F& f) {
         f.burned = models::BurnEnd::viewed;
         f.text.clear();
       })});
  add({.message = at(7,
                     [](F& f) {
                       f.from = "ann-sid";
                       f.text = "群里的消息";
                     }),
       .sender = QStringLiteral("Ann")});
  add({.message = at(6,
                     [](F& f) {
                       f.from = "bob-sid";
                       f.recalled = true;
                       f.text.clear();
                     }),
       .sender = QStringLiteral("Bob")});
  // Replaces the numbered id with nudge-1, so the loop below finds this item as bubble-nudge-1.
  // The names in the note depend on nameOf and mySid, which is why both are set.
  BubbleInput nudge{.message = at(5, [](F& f) {
                      f.id = "nudge-1";
                      f.system = true;
                      f.text = "Bob 拍了拍你";
                      f.mentions = {"bob-sid", "me"};
                    })};
  nudge.nameOf = [](const QString& sid) {
    return sid == u"me" ? QStringLiteral("我") : QStringLiteral("Bob");
  };
  nudge.mySid = QStringLiteral("me");
  add(nudge);
  show();

  // Looks each bubble up by the id its model reports. The height test catches a delegate that
  // exists but collapsed because its kind drew nothing.
  for (QObject* bubble : bubbles) {
    QQuickItem* item = find(QStringLiteral("bubble-") + bubble->property("messageId").toString());
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->height(), 10) << bubble->property("messageId").toString().toStdString();
  }
  QQuickItem* star = findIn(find(QStringLiteral("bubble-m3")), QStringLiteral("fav-star"));
  ASSERT_NE(star, nullptr);
  EXPECT_TRUE(star->isVisible());
  EXPECT_EQ(star->property("text").toString(), QStringLiteral("★"));
  // A translation shows its lines under the text; a text without one has none.
  QQuickItem* translation = find(QStringLiteral("translation-m6"));
  ASSERT_NE(translation, nullptr);
  EXPECT_TRUE(translation->isVisible());
  QQuickItem* lines = findIn(translation, QStringLiteral("voice-transcript-text"));
  ASSERT_NE(lines, nullptr);
  EXPECT_TRUE(lines->isVisible());
  EXPECT_EQ(lines->property("text").toString(), QStringLiteral("早上好"));
  // The block must be taller than its lines, so a translation drawn as bare text without anything
  // around it would fail.
  EXPECT_GT(translation->height(), lines->height());
  EXPECT_EQ(findIn(find(QStringLiteral("bubble-m1")), QStringLiteral("voice-transcript-text")), nullptr);
  EXPECT_NE(find(QStringLiteral("desktop-reply-quote")), nullptr);
  EXPECT_NE(find(QStringLiteral("reaction-chip-👍")), nullptr);
  EXPECT_NE(find(QStringLiteral("call-note-m12")), nullptr);
  EXPECT_NE(find(QStringLiteral("nudge-note")), nullptr);

  // Markup in a text stays text.
  auto* markup = findIn(find(QStringLiteral("bubble-m2")), QStringLiteral("bubble-selection"));
  ASSERT_NE(markup, nullptr);
  // Reads the document that was laid out, not the string passed in. Had the text been parsed as
  // rich text, toPlainText() would have dropped the tags and kept just the word between them.
  EXPECT_TRUE(markup->property("textDocument")
                  .value<QQuickTextDocument*>()
                  ->textDocument()
                  ->toPlainText()
                  .contains(QStringLiteral("<b>tag</b>")));

  // Emoji are drawn larger than the letters beside them: "好呀 👍".
  auto* text = findIn(find(QStringLiteral("bubble-m4")), QStringLiteral("bubble-selection"));
  ASSERT_NE(text, nullptr);
  QTextDocument* document = text->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  // A cursor's charFormat() describes the character before it, hence the step of one. In "好呀 👍"
  // the emoji starts at 3, after two characters and a space, so sizeAt(3) puts the cursor at 4.
  const auto sizeAt = [&](int position) {
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat().font().pixelSize();
  };
  const int letters = text->property("font").value<QFont>().pixelSize();
  // Emoji are set 3 pixels larger than the text's own font. The first character is checked as
  // well, so enlarging the whole text would not pass.
  EXPECT_EQ(sizeAt(3), letters + 3);
  EXPECT_NE(sizeAt(0), letters + 3);

  // The time ends at the box's right edge, also below a wider quote and reactions.
  for (const char* id : {"bubble-m4", "bubble-m2"}) {
    QQuickItem* box = findIn(find(QString::fromLatin1(id)), QStringLiteral("bubble-box"));
    QQuickItem* time = findIn(find(QString::fromLatin1(id)), QStringLiteral("bubble-time"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(time, nullptr);
    // Both right edges are mapped to the scene first, since the box and the time have different
    // parents and their own x values cannot be compared.
    const qreal gap = box->mapToScene({box->width(), 0}).x() - time->mapToScene({time->width(), 0}).x();
    EXPECT_NEAR(gap, 10, 1) << id << ": the time stands at the right, inside the padding";
  }

  everyTheme(QStringLiteral("bubbles-texts"));

  // The hover bar beside a hovered bubble.
  auto* hovered = static_cast<MessageBubbleModel*>(bubbles[4]);
  hovered->enter();
  // The bar is looked up again in each theme rather than kept, so the check also covers a bar
  // rebuilt when the colours change.
  everyTheme(QStringLiteral("bubbles-hover"), [&] {
    QQuickItem* bar = findIn(find(QStringLiteral("bubble-m4")), QStringLiteral("hover-bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
  });
  hovered->leave();
  clock.advance(150);
  QCoreApplication::processEvents();
  EXPECT_FALSE(hovered->hovered());
}

TEST_F(BubbleScreens, ACallNoteStandsOnTheSideOfWhoPlacedTheCall) {
  // As the app keeps them: notes of its own, whoever placed the call.
  const auto note = [&](bool placed) {
    // Both notes are system messages and neither sets out, so the side and the colour can come
    // just from the first field of the CallNote.
    return add({.message = at(1, [placed](F& f) {
                  f.system = true;
                  f.call = models::CallNote{placed, false, models::CallNoteStatus::talked, 65'000};
                })});
  };
  note(true);
  note(false);
  show();
  const BubbleColors look = desktopBubbleColors(false);
  const struct {
    const char* card;
    bool right;
    QColor color;
  } cases[] = {{"call-note-m0", true, look.outgoing}, {"call-note-m1", false, look.incoming}};
  for (const auto& c : cases) {
    QQuickItem* card = find(QString::fromLatin1(c.card));
    ASSERT_NE(card, nullptr) << c.card;
    // Distances from the card to the window's two edges. The near one must be 12 and the far one
    // above 400, so in a 900 wide window a card wider than about 488 fails even when it touches
    // the right side.
    const qreal left = card->mapToScene({0, 0}).x();
    const qreal right = view.width() - card->mapToScene({card->width(), 0}).x();
    EXPECT_NEAR(c.right ? right : left, 12, 1) << c.card;
    EXPECT_GT(c.right ? left : right, 400) << c.card;
    EXPECT_EQ(card->property("color").value<QColor>(), c.color) << c.card;
  }
}

TEST_F(BubbleScreens, EmojiDrawInColourAndWholeWhileLettersKeepTheirFont) {
  const QString emoji = QStringLiteral("❤️ 😂 👍 ❤️‍🔥 1️⃣");
  const QString letters = QStringLiteral("你好世界 Hello 123 #* 好的");
  add({.message = at(2, [&](F& f) { f.text = emoji; })});
  add({.message = at(1, [&](F& f) { f.text = letters; })});
  show();
  QQuickItem* emojiText = findIn(find(QStringLiteral("bubble-m0")), QStringLiteral("bubble-selection"));
  QQuickItem* letterText = findIn(find(QStringLiteral("bubble-m1")), QStringLiteral("bubble-selection"));
  ASSERT_NE(emojiText, nullptr);
  ASSERT_NE(letterText, nullptr);

  // Each emoji is one colour picture, the joined one and the keycap too.
  const QString family = QStringLiteral("Noto Color Emoji");
  for (const QString& one : {QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("👍"),
                             QStringLiteral("❤️‍🔥"), QStringLiteral("1️⃣")}) {
    // Finds the place of this emoji in the whole text. The joined heart begins with the same
    // characters as the plain one at the start, but the search needs its full sequence and so
    // passes over the plain one.
    const auto from = static_cast<int>(emoji.indexOf(one));
    // One glyph from the colour font for the whole sequence. A joined emoji split into a heart and
    // a flame would give a count of 2, and a fallback font another name.
    const QList<QPair<QString, qsizetype>> expected = {{family, 1}};
    EXPECT_EQ(velaro::testing::fontsOf(*emojiText, from, static_cast<int>(one.size())), expected) << one.toStdString();
  }
  // Letters, CJK, digits, "#" and "*" stay in the text's own font.
  for (const auto& [name, count] : velaro::testing::fontsOf(*letterText, 0, static_cast<int>(letters.size())))
    EXPECT_NE(name, family);

  const auto widthOf = [&](const QString& one) {
    return velaro::testing::sceneAreaOf(*emojiText, static_cast<int>(emoji.indexOf(one)), static_cast<int>(one.size())).width();
  };
  // Compares the joined emoji with a single one: two pictures side by side would be about twice as
  // wide, well above the limit of 1.4.
  EXPECT_LT(widthOf(QStringLiteral("❤️‍🔥")), 1.4 * widthOf(QStringLiteral("👍")));
  everyTheme(QStringLiteral("bubbles-emoji"), [&] {
    const QImage window = view.grabWindow();
    for (const QString& one : {QStringLiteral("❤️"), QStringLiteral("😂"), QStringLiteral("👍"),
                               QStringLiteral("❤️‍🔥")}) {
      const QRectF area = velaro::testing::sceneAreaOf(*emojiText, static_cast<int>(emoji.indexOf(one)), static_cast<int>(one.size()));
      // Looks at the pixels themselves, because the right font can still be painted in one flat
      // text colour. At least 15 percent of the emoji's area has to be colourful, in both themes.
      EXPECT_GT(velaro::testing::colourfulShare(window, area), 0.15) << one.toStdString();
    }
  });
}

TEST_F(BubbleScreens, MentionedNamesAreDrawnInTheMentionColour) {
  BubbleInput mentioning{.message = at(1, [](F& f) {
                           f.text = "hi @ann-sid1, 看 @bob-sid2";
                           f.mentions = {"ann-sid1", "bob-sid2"};
                         })};
  const QString shown = QStringLiteral("hi @Ann, 看 @Bob");
  mentioning.shownText = shown;
  // Start and length of each name within shownText, not within the message's text, which holds the
  // longer sids. In "hi @Ann, 看 @Bob" the first covers 3 to 6 and the second 11 to 14, the @
  // included.
  mentioning.mentions = {{3, 4}, {11, 4}};
  add(mentioning);
  show();
  QQuickItem* text = findIn(find(QStringLiteral("bubble-m0")), QStringLiteral("bubble-selection"));
  ASSERT_NE(text, nullptr);
  QTextDocument* document = text->property("textDocument").value<QQuickTextDocument*>()->textDocument();
  // The positions below mean something just when the document holds exactly the shown text, so a
  // mismatch stops the test here.
  ASSERT_EQ(document->toPlainText(), shown);
  const auto colourAt = [&](int position) {
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat().foreground().color();
  };
  const QColor mention = QColor::fromRgba(kMentionColor);
  // First and last character of each name, then the characters outside: the start, the comma right
  // after Ann, and 看 between the two. A range that is off by one at the end of Ann fails at 6 or
  // 7.
  for (const int at : {3, 6, 11, 14}) EXPECT_EQ(colourAt(at), mention) << at;
  for (const int at : {0, 7, 9}) EXPECT_NE(colourAt(at), mention) << at;
}

TEST_F(BubbleScreens, MediaCardsPlacesAndAlbums) {
  add({.message = at(60, [](F& f) {
         f.text.clear();
         f.media = picture("image");
       })});
  add({.message = at(59, [](F& f) {
         f.out = true;
         f.text.clear();
         f.media = picture("image", "海边的日落 🌅");
       })});
  add({.message = at(58, [](F& f) {
         f.text.clear();
         f.media = picture("video");
         // 65 seconds, so the length has both a minute and a remainder to format, 1:05.
         f.media->duration_ms = 65'000;
       })});
  // The same kind of picture as the first bubble, but with a reaction. The pair is compared at the
  // end: the first stands bare, this one at index 3 gets a frame.
  BubbleInput reacted{.message = at(57, [](F& f) {
                        f.out = true;
                        f.text.clear();
                        f.media = picture("image");
                      })};
  reacted.reactions = {{QStringLiteral("😊"), {QStringLiteral("peer")}}};
  add(reacted);
  add({.message = at(50, [](F& f) {
         f.text.clear();
         f.media = media("file");
         f.media->name = "季度报告-2026.pdf";
         f.media->size = 2'400'000;
       })});
  BubbleInput voice{.message = at(40, [](F& f) {
                      f.out = true;
                      f.text.clear();
                      f.media = media("audio");
                      f.media->duration_ms = 7'000;
                    })};
  voice.playback = &quiet.playback;
  add(voice);
  BubbleInput transcribed{.message = at(39, [](F& f) {
                            f.text.clear();
                            f.media = media("audio");
                            f.media->duration_ms = 4'000;
                            f.stt = "晚上见";
                          })};
  transcribed.playback = &quiet.playback;
  add(transcribed);
  add({.message = at(30, [](F& f) {
         f.text.clear();
         f.media = media("image");
         f.media->sticker = true;
       })});
  add({.message = at(20, [](F& f) {
         f.text = "[名片]";
         f.card = CardInfo{"sid-c", "carol", "", "", "Carol 陈"};
       })});
  add({.message = at(10, [](F& f) {
         f.out = true;
         f.text.clear();
         f.location = LocationInfo{31.23, 121.47, 10, "外滩", "上海市黄浦区中山东一路"};
       })});
  BubbleInput album{.message = at(5, [](F& f) {
                      f.text.clear();
                      f.media = picture("image");
                    })};
  // Three pictures and, last, a video, so the grid mixes both kinds. They are built before the
  // album is added, so at() gives them the same id as the album's own message.
  for (int i = 0; i < 4; ++i) {
    album.album.append(at(5, [&](F& f) {
      f.text.clear();
      f.media = picture(i == 3 ? "video" : "image");
    }));
  }
  add(album);
  show();

  EXPECT_FALSE(static_cast<MessageBubbleModel*>(bubbles[0])->hovered()) << "the pointer is elsewhere";
  EXPECT_NE(find(QStringLiteral("bubble-picture")), nullptr);
  EXPECT_NE(find(QStringLiteral("bubble-voice")), nullptr);
  EXPECT_NE(find(QStringLiteral("bubble-card")), nullptr);
  EXPECT_NE(find(QStringLiteral("bubble-location")), nullptr);
  EXPECT_NE(find(QStringLiteral("bubble-album")), nullptr);
  EXPECT_TRUE(static_cast<MessageBubbleModel*>(bubbles[0])->bare());
  EXPECT_FALSE(static_cast<MessageBubbleModel*>(bubbles[3])->bare()) << "reactions frame the picture";
  everyTheme(QStringLiteral("bubbles-media"));
}

TEST_F(BubbleScreens, LoadedPicturesStickersAndAVideoFrame) {
  QTemporaryDir folder;
  const QString videoPath = folder.filePath(QStringLiteral("clip.mp4"));
  writeTestVideo(videoPath, 320, 180, 50, 25);
  FfmpegVideoProber prober;
  VideoThumbCache frames(prober);
  // Hands back the test clip whatever MediaInfo is asked for, so the frame and the duration
  // checked below come from decoding a real file.
  frames.setByteLoader([videoPath](MediaInfo) -> QCoro::Task<QByteArray> {
    QFile file(videoPath);
    file.open(QIODevice::ReadOnly);
    co_return file.readAll();
  });
  auto access = std::make_shared<MediaAccess>();
  // What the relay would serve, by url.
  access->autoOpen = [](MediaInfo media) -> QCoro::Task<std::optional<QByteArray>> {
    // The two urls take the two failing paths: BlobExpired must end in the state "expired", any
    // other exception in "failed". Other urls get a picture.
    if (media.url == u"gone") throw BlobExpired();
    if (media.url == u"broken") throw std::runtime_error("network down");
    co_return landscape(1600, 1200);
  };
  access->open = [](MediaInfo) -> QCoro::Task<QByteArray> { co_return landscape(512, 512, "PNG"); };
  access->videoThumbs = &frames;
  // Builds a picture message whose url picks the answer of autoOpen above. The four calls below
  // become m0 to m3, and the checks rely on gone being index 2 and broken index 3.
  const auto photo = [&](const char* url, const char* caption, bool out) {
    BubbleInput input{.message = at(30, [&](F& f) {
                        f.out = out;
                        f.text.clear();
                        f.media = picture("image", caption);
                        f.media->url = url;
                        f.media->size = 1'843'200;
                      })};
    input.mediaAccess = access;
    return add(input);
  };
  MessageBubbleModel* loaded = photo("sunset", "", false);
  photo("sunset-2", "周末去爬山 ⛰️", true);
  photo("gone", "", false);
  photo("broken", "", true);
  BubbleInput video{.message = at(20, [](F& f) {
                      f.text.clear();
                      f.media = media("video");
                      f.media->url = "clip";
                      f.media->width = 320;
                      f.media->height = 180;
                    })};
  video.mediaAccess = access;
  MessageBubbleModel* clip = add(video);
  BubbleInput sticker{.message = at(10, [](F& f) {
                        f.out = true;
                        f.text.clear();
                        f.media = media("image");
                        f.media->url = "sticker";
                        f.media->sticker = true;
                        f.media->width = 400;
                        f.media->height = 200;
                      })};
  sticker.mediaAccess = access;
  add(sticker);
  show();
  // Loading and decoding may need more than one pass of the event loop, so this waits on the
  // conditions instead of a fixed time. The video counts as done when it is no longer working,
  // whether or not a frame came out, so the frame is checked separately.
  velaro::testing::spinUntil([&] { return loaded->mediaState() == u"shown" && !clip->videoWorking(); });
  EXPECT_EQ(static_cast<MessageBubbleModel*>(bubbles[2])->mediaState(), "expired");
  EXPECT_EQ(static_cast<MessageBubbleModel*>(bubbles[3])->mediaState(), "failed");
  EXPECT_FALSE(clip->picture().value<QImage>().isNull()) << "the video's first frame";
  EXPECT_EQ(clip->videoDuration(), "0:01") << "50 frames at 25 per second, whole seconds";
  QQuickItem* wide = find(QStringLiteral("bubble-sticker"));
  ASSERT_NE(wide, nullptr);
  // The message says 400 by 200, which scaled by 0.3 gives 120 by 60. Neither loader returns a
  // picture twice as wide as high, so this size must come from the message and not from the bytes.
  EXPECT_EQ(QSizeF(wide->width(), wide->height()), QSizeF(120, 60)) << "the sticker's own proportions";
  everyTheme(QStringLiteral("bubbles-loaded-media"));
}

TEST_F(BubbleScreens, RightClickOpensTheMessageMenu) {
  add({.message = at(5, [](F& f) { f.text = "右键点我"; })});
  add({.message = at(4, [](F& f) {
         f.system = true;
         f.text = "系统消息";
       })});
  show();
  // The list holds plain QObject pointers, so the signal is named as a string and resolved at run
  // time. The spy has to exist before the click that chooses an entry.
  QSignalSpy chosen(bubbles[0], SIGNAL(actionChosen(QString)));

  // The first match in the tree, which is the box of the first bubble, the one the spy watches.
  // The system message below it is not clicked.
  QQuickItem* box = find(QStringLiteral("bubble-box"));
  ASSERT_NE(box, nullptr);
  // A point just inside the corner, mapped to the scene because mouseClick() expects window
  // coordinates.
  const QPoint inBox = box->mapToScene(QPointF(4, 4)).toPoint();
  QTest::mouseClick(&view, Qt::RightButton, {}, inBox);
  QCoreApplication::processEvents();
  // The menu opens as a dialog of the host, and the DialogLayer in kList draws it. This assertion
  // must stay ahead of the next line, which reads the first row.
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  EXPECT_EQ(ui.dialogList()->at(0)->kind(), "messageMenu");
  EXPECT_NE(find(QStringLiteral("react-👍")), nullptr);
  everyTheme(QStringLiteral("bubbles-menu"));

  QQuickItem* chip = find(QStringLiteral("react-👍"));
  QTest::mouseClick(&view, Qt::LeftButton, {},
                    chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
  QCoreApplication::processEvents();
  // Exactly one choice for one click, checked before the first entry is read. The action carries
  // the emoji after "react:", so one id form serves whichever chip was tapped.
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen[0][0].toString(), "react:👍");
}

}  // namespace
}  // namespace velaro::app::testing
