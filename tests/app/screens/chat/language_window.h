#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "chat_builders.h"
#include "home_screen.h"
#include "host_channels/host_channels.h"
#include "l10n/localisation.h"
#include "models/note_file.h"
#include "screens/settings/settings_preferences.h"
#include "support/pictures_ready.h"
#include "text_fit.h"

// The whole window (AppRoot) over the test's state in either presentation,
// switched between languages as the language page does it, with the checks
// of what each language's texts look like on it.
namespace velaro::app::testing {

// Over a fixture with an identity and an account (a 1:1 chat's, a group's).
template <class Fixture>
class LanguageWindowOver : public Fixture, protected HomeScreen {
 protected:
  explicit LanguageWindowOver(int width, int height) : HomeScreen(width, height) {}
  ~LanguageWindowOver() override {
    if (windowRoot_) switchTo(Lang::hans);
  }
  // What the account holds before the window shows.
  virtual void beforeShowing() {}

  // The window's root over the state, with the home of the account.
  QQuickItem* showWindow(ApplicationRoot::Presentation presentation = ApplicationRoot::Desktop) {
    this->state().enterMaster(this->identity_);
    this->state().switchTo(this->account_);
    beforeShowing();
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    QObject* item = component.create();
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    windowRoot_ = qobject_cast<ApplicationRoot*>(item->property("appRoot").value<QObject*>());
    windowRoot_->setPresentation(presentation);
    windowRoot_->attach(this->state(), ui);
    windowRoot_->setClock(this->clock_);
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
  static QRectF sceneRect(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  static qreal startOf(const QRectF& r, bool rightToLeft) { return rightToLeft ? r.right() : r.left(); }
  static qreal endOf(const QRectF& r, bool rightToLeft) { return rightToLeft ? r.left() : r.right(); }

  // A bubble's content begins at its start edge and the time beside it ends
  // at its end edge: right and left in right-to-left. Gives the bubbles checked.
  int expectBubblesFromTheStart(QQuickItem* from, bool rightToLeft) {
    if (!from || !shownOnScreen(from)) return 0;
    if (from->objectName() == QStringLiteral("bubble-body")) {
      const QRectF body = sceneRect(from);
      const auto start = [rightToLeft](const QRectF& r) { return startOf(r, rightToLeft); };
      const auto end = [rightToLeft](const QRectF& r) { return endOf(r, rightToLeft); };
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
  // Each line of a bubble's box (a group's sender name, the quote, the
  // content, the reactions) starts at the box's start edge, however narrow
  // it is beside the others; an album's time keeps to the end. Gives the
  // names of the lines checked.
  QStringList expectLinesFromTheStart(QQuickItem* from, bool rightToLeft) {
    if (!from || !shownOnScreen(from)) return {};
    if (from->objectName() != QStringLiteral("bubble-lines")) {
      QStringList checked;
      for (QQuickItem* child : from->childItems()) checked += expectLinesFromTheStart(child, rightToLeft);
      return checked;
    }
    QStringList checked;
    const qreal start = startOf(sceneRect(from), rightToLeft);
    for (QQuickItem* line : from->childItems()) {
      if (!shownOnScreen(line) || line->width() <= 0 || line->objectName() == QStringLiteral("album-time")) continue;
      EXPECT_NEAR(startOf(sceneRect(line), rightToLeft), start, 1) << line->objectName().toStdString();
      checked.append(line->objectName());
    }
    return checked;
  }

  // A piece of a bubble's card: at the card's start edge, or (after another
  // piece) beside that one on its end side, as a text follows its icon.
  struct CardPiece {
    QString card;
    QString piece;
    QString after;
  };
  // Boxes, not glyphs: a name in Latin letters still runs from the left
  // inside its box. Every piece lies inside the bubble's box or frame.
  void expectCardFromTheStart(QQuickItem* message, const QList<CardPiece>& pieces, bool rightToLeft) {
    ASSERT_NE(message, nullptr);
    QQuickItem* box = find(QStringLiteral("bubble-box"), message);
    if (!box) box = find(QStringLiteral("bubble-frame"), message);  // a phone's picture
    ASSERT_NE(box, nullptr);
    for (const CardPiece& p : pieces) {
      SCOPED_TRACE((p.card + u'/' + p.piece).toStdString());
      QQuickItem* card = find(p.card, message);
      ASSERT_NE(card, nullptr);
      QQuickItem* piece = find(p.piece, card);
      ASSERT_NE(piece, nullptr);
      ASSERT_TRUE(shownOnScreen(piece));
      EXPECT_TRUE(sceneRect(box).adjusted(-1, -1, 1, 1).contains(sceneRect(piece)))
          << "out of the bubble: " << sceneRect(piece).left() << ".." << sceneRect(piece).right() << " in "
          << sceneRect(box).left() << ".." << sceneRect(box).right();
      const qreal pieceStart = startOf(sceneRect(piece), rightToLeft);
      if (p.after.isEmpty()) {
        EXPECT_NEAR(pieceStart, startOf(sceneRect(card), rightToLeft), 1);
        continue;
      }
      QQuickItem* before = find(p.after, card);
      ASSERT_NE(before, nullptr);
      // How far past the piece before it this one starts, in reading order.
      const qreal gap = (pieceStart - endOf(sceneRect(before), rightToLeft)) * (rightToLeft ? -1 : 1);
      EXPECT_GE(gap, 0) << "on the piece before it";
      EXPECT_LE(gap, 16) << "away from the piece before it";
    }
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

// A grey picture of that size, as JPEG.
inline QByteArray jpegOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes;
}

// Over the 1:1 chat's fixture: the friend has said hello.
class LanguageWindow : public LanguageWindowOver<DesktopChatTest> {
 protected:
  explicit LanguageWindow(int width = 1100, int height = 720) : LanguageWindowOver(width, height) {}
  void beforeShowing() override { receive(peer_, 1, "hello"); }

  // The friend sends a card of each kind (a contact, a file, a link, a place,
  // a note, a PIN message, a picture's caption, a translated text, a voice
  // clip) into the open conversation, from message n on; each is checked as
  // it shows at the list's end ({id} in a name is its message's id).
  void expectCardsFromTheStart(int n, bool rightToLeft) {
    using Fields = models::Message::Fields;
    const struct {
      std::function<void(Fields&)> make;
      QList<CardPiece> pieces;
    } cases[] = {
        {[](Fields& f) {
           f.text = QStringLiteral("[名片]");
           f.card = CardInfo{"S-carol", "carol", "", "", "Carol 陈"};
         },
         {{"bubble-card", "card-avatar", ""},
          {"bubble-card", "card-name", "card-avatar"},
          {"bubble-card", "card-user", "card-avatar"},
          {"bubble-card", "card-label", ""}}},
        {[](Fields& f) {
           f.media = MediaInfo{.kind = "file", .url = "blob-file", .name = "Quarterly report 2026.pdf",
                               .mime = "application/pdf", .size = 2'400'000};
         },
         {{"bubble-file", "file-icon", ""},
          {"bubble-file", "file-name", "file-icon"},
          {"bubble-file", "file-size", "file-icon"}}},
        {[](Fields& f) { f.text = QStringLiteral("https://www.example.org/books/42"); },
         {{"bubble-link", "link-icon", ""},
          {"bubble-link", "link-title", "link-icon"},
          {"bubble-link", "link-address", "link-icon"}}},
        {[](Fields& f) {
           f.location = LocationInfo{31.23, 121.47, 10, "外滩", "上海市黄浦区中山东一路"};
         },
         {{"bubble-location", "location-thumb", ""},
          {"bubble-location", "location-bubble-name", ""},
          {"bubble-location", "location-bubble-address", ""}}},
        {[](Fields& f) {
           f.media = MediaInfo{.kind = "file", .url = "blob-note", .name = "周末读书会的笔记.note",
                               .mime = models::kNoteMime, .size = 3000};
         },
         {{"bubble-note", "note-title", ""}, {"bubble-note", "note-kind", ""}}},
        {[](Fields& f) {
           f.sealed = QByteArray("sealed");
           f.pinHint = QStringLiteral("我们第一次见面的那家书店叫什么名字");
         },
         {{"bubble-marked", "marked-lock", ""},
          {"bubble-marked", "marked-text", "marked-lock"},
          {"bubble-marked", "marked-hint", ""}}},
        {[](Fields& f) {
           f.media = MediaInfo{.kind = "image", .url = "blob-photo", .name = "photo.jpg", .mime = "image/jpeg",
                               .size = 80'000, .width = 1600, .height = 1200, .thumb = jpegOf(96, 72), .caption = "OK"};
         },
         {{"bubble-picture-body", "bubble-picture", ""}, {"bubble-picture-body", "picture-caption", ""}}},
        {[](Fields& f) {
           f.text = QStringLiteral("早上好，今天的会议改到下午三点，请大家准时参加");
           f.tr = QStringLiteral("OK");
         },
         {{"bubble-text", "bubble-selection", ""},
          {"bubble-text", "translation-{id}", ""},
          {"translation-{id}", "voice-transcript-text", ""}}},
        {[](Fields& f) {
           f.media = MediaInfo{.kind = "audio", .url = "blob-voice", .name = "voice.m4a", .mime = "audio/mp4",
                               .size = 9000, .duration_ms = 4000};
           // A transcript wider than the clip's row, a translation narrower than its collapsed note.
           f.stt = QStringLiteral("晚上七点在老地方见，别忘了带上那本书");
           f.tr = QStringLiteral("OK");
         },
         {{"bubble-voice-clip", "bubble-voice", ""},
          {"bubble-voice", "voice-toggle", ""},
          {"bubble-voice-clip", "transcript-{id}", ""},
          {"bubble-voice-clip", "translation-{id}", ""},
          {"transcript-{id}", "voice-transcript-text", ""},
          {"translation-{id}", "voice-transcript-text", ""}}},
    };
    for (const auto& c : cases) {
      Fields fields = fromFriend(n, {}, clock_.nowMs()).fields();  // no text unless the case gives one
      c.make(fields);
      clock_.advance(1000);
      await(state().receiveMessage(account_, peer_, models::Message(fields), false));
      const QString id = fields.id;
      ASSERT_TRUE(until([&] { return find(QStringLiteral("message-") + id) != nullptr; })) << id.toStdString();
      (void)view.grabWindow();  // lays the new row out
      QList<CardPiece> pieces = c.pieces;
      for (CardPiece& p : pieces) {
        p.card.replace(QStringLiteral("{id}"), id);
        p.piece.replace(QStringLiteral("{id}"), id);
      }
      expectCardFromTheStart(find(QStringLiteral("message-") + id), pieces, rightToLeft);
      ++n;
    }
  }
};

}  // namespace velaro::app::testing
