// The window in several languages: a switch reaches the pages open at that
// moment, a right-to-left language mirrors the window, and the home, a
// conversation, the settings and a dialog are rendered offscreen in English,
// Japanese, Arabic and German (the PNGs land in the build folder's screens/)
// with no text cut off or running out of its place.
#include "language_window.h"
#include "runtime/detached.h"
#include "screens/pickers/choose_one_model.h"
#include "screens/pickers/window_pickers.h"
#include "screens/settings/text_size_dialog_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

bool holdsIdeographs(const QString& text) {
  static const QRegularExpression ideograph(QStringLiteral("[\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}]"));
  return ideograph.match(text).hasMatch();
}

class LanguageScreens : public LanguageWindow {
 protected:
  QObject* homeModel() { return find(QStringLiteral("home"))->property("model").value<QObject*>(); }

  void openPane(const QStringList& key) {
    QMetaObject::invokeMethod(homeModel(), "open", Q_ARG(QStringList, key));
    QCoreApplication::processEvents();
  }

  void selectSection(const QString& section) {
    QMetaObject::invokeMethod(homeModel(), "select", Q_ARG(QString, section));
    QCoreApplication::processEvents();
  }

  // The settings values under the item drawn over more than one line.
  static QStringList brokenValues(QQuickItem* from) {
    QStringList found;
    if (!shownOnScreen(from)) return found;
    if (from->objectName() == QLatin1String("settings-item-value") && from->property("lineCount").toInt() > 1) {
      found.append(from->property("text").toString());
    }
    for (QQuickItem* child : from->childItems()) found += brokenValues(child);
    return found;
  }

  // The texts shown under the item that still hold Chinese.
  static QStringList chineseShown(QQuickItem* from) {
    QStringList found;
    if (!shownOnScreen(from)) return found;
    for (const char* name : {"text", "placeholderText", "label"}) {
      const QString text = from->property(name).toString();
      if (holdsIdeographs(text)) found.append(text);
    }
    for (QQuickItem* child : from->childItems()) found += chineseShown(child);
    return found;
  }
};

TEST_F(LanguageScreens, TheSwitchReachesEveryPageOpenAtThatMoment) {
  ASSERT_NE(showWindow(), nullptr);
  openPane({"chat", peer_->sid, ""});
  ASSERT_NE(find(QStringLiteral("chat-screen")), nullptr);
  auto* textSize = new TextSizeDialogModel(display_, &ui);
  auto asking = ui.show(textSize);
  QCoreApplication::processEvents();
  ASSERT_NE(find(QStringLiteral("text-size-dialog")), nullptr);
  ASSERT_FALSE(chineseShown(view.rootObject()).isEmpty()) << "the window starts in Chinese";
  QQuickItem* conversation = find(QStringLiteral("chat-screen"));

  switchTo(Lang::en);
  EXPECT_EQ(chineseShown(view.rootObject()), QStringList())
      << "the rail, the list, the conversation, its composer and the dialog over them";
  EXPECT_EQ(find(QStringLiteral("chat-screen")), conversation) << "the page stays, only its texts change";
  EXPECT_EQ(find(QStringLiteral("rail-settings"))->property("label").toString(), QStringLiteral("Settings"));
  EXPECT_EQ(find(QStringLiteral("text-size-cancel"))->property("text").toString(), QStringLiteral("Cancel"));
  textSize->cancel();
  QCoreApplication::processEvents();

  selectSection(QStringLiteral("contacts"));
  switchTo(Lang::de);
  EXPECT_EQ(chineseShown(view.rootObject()), QStringList()) << "the contacts and the conversation";
  EXPECT_EQ(find(QStringLiteral("rail-settings"))->property("label").toString(), QStringLiteral("Einstellungen"));
}

TEST_F(LanguageScreens, ThePickersOpenedAfterASwitchSearchInTheNewLanguage) {
  ASSERT_NE(showWindow(), nullptr);
  switchTo(Lang::en);
  const QList<PickItem> people{{.id = "s-1", .label = "Zoë", .avatar = {.seed = "s-1", .label = "Zoë"}}};
  auto picking = showPicker(
      ui, {.action = t(QStringLiteral("发送")), .items = people, .title = t(QStringLiteral("转发"))});
  auto choosing = showChooseOne(ui, people, t(QStringLiteral("选择")));
  QCoreApplication::processEvents();
  for (const char* search : {"picker-search", "choose-one-search"}) {
    QQuickItem* field = find(QStringLiteral("search-field"), find(QString::fromLatin1(search)));
    ASSERT_NE(field, nullptr) << search;
    EXPECT_EQ(field->property("placeholderText").toString(), QStringLiteral("Search")) << search;
  }
  for (int open = ui.dialogList()->rowCount(); open > 0; --open) {
    qobject_cast<DialogModel*>(ui.dialogList()->at(open - 1))->dismiss();
  }
  QCoreApplication::processEvents();
}

TEST_F(LanguageScreens, ARightToLeftLanguageMirrorsTheWholeWindow) {
  ASSERT_NE(showWindow(), nullptr);
  const auto railAtTheRight = [this] {
    QQuickItem* rail = find(QStringLiteral("home-rail"));
    return rail->mapToScene({0, 0}).x() > view.width() / 2.0;
  };
  EXPECT_FALSE(railAtTheRight());
  switchTo(Lang::ar);
  EXPECT_TRUE(railAtTheRight());
  switchTo(Lang::de);
  EXPECT_FALSE(railAtTheRight()) << "back to left to right";
}

// The cards inside the bubbles (a contact, a file, a link, a place, a note,
// a PIN message, a picture's caption, a text's translation, a voice clip with
// its transcript and translation) keep their icons and lines to the start
// edge, the right one in Arabic.
TEST_F(LanguageScreens, TheBubblesCardsStartAtTheStartEdgeInEitherDirection) {
  ASSERT_NE(showWindow(), nullptr);
  int n = 10;
  for (const Lang lang : {Lang::en, Lang::ar}) {
    SCOPED_TRACE(langName(lang).toStdString());
    switchTo(lang);
    openPane({"chat", peer_->sid, ""});
    expectCardsFromTheStart(n, lang == Lang::ar);
    saveAs(QStringLiteral("language-cards-") + langName(lang));
    n += 10;
  }
}

TEST_F(LanguageScreens, TheHomeAConversationTheSettingsAndADialogFitInEachLanguage) {
  ASSERT_NE(showWindow(), nullptr);
  for (const Lang lang : {Lang::en, Lang::ja, Lang::ar, Lang::de}) {
    const QString code = langName(lang);
    SCOPED_TRACE(code.toStdString());
    switchTo(lang);
    selectSection(QStringLiteral("chats"));
    openPane({});
    saveAs(QStringLiteral("language-home-") + code);
    expectEverythingFits(QStringLiteral("home"));
    expectSubtitlesAtTheStart(view.rootObject(), lang == Lang::ar);

    openPane({"chat", peer_->sid, ""});
    saveAs(QStringLiteral("language-conversation-") + code);
    expectEverythingFits(QStringLiteral("conversation"));
    EXPECT_GT(expectBubblesFromTheStart(view.rootObject(), lang == Lang::ar), 0);
    // The message menu opens from the pointer towards the end edge.
    QQuickItem* box = find(QStringLiteral("bubble-box"));
    ASSERT_NE(box, nullptr);
    const QPoint pointer = box->mapToScene({box->width() / 2, box->height() / 2}).toPoint();
    QTest::mouseClick(&view, Qt::RightButton, {}, pointer);
    QCoreApplication::processEvents();
    QQuickItem* menu = find(QStringLiteral("message-menu-panel"));
    ASSERT_NE(menu, nullptr);
    const QRectF opened = menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height()));
    EXPECT_NEAR(lang == Lang::ar ? opened.right() : opened.left(), pointer.x(), 1);
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(find(QStringLiteral("message-menu-panel")), nullptr);

    // Every settings page, and the list column scrolled from its top to its end.
    selectSection(QStringLiteral("settings"));
    for (const char* page : {"lang", "theme", "notify", "privacy-settings"}) {
      openPane({"settings", page});
      saveAs(QStringLiteral("language-settings-") + page + u'-' + code);
      expectEverythingFits(QStringLiteral("settings ") + page);
      expectSubtitlesAtTheStart(view.rootObject(), lang == Lang::ar);
    }
    QQuickItem* settingsRows = find(QStringLiteral("settings-rows"));
    ASSERT_NE(settingsRows, nullptr);
    QMetaObject::invokeMethod(settingsRows, "positionViewAtEnd");
    saveAs(QStringLiteral("language-settings-end-") + code);
    expectEverythingFits(QStringLiteral("settings list end"));
    // A value may wrap, but one as short as an address is never broken in two.
    for (const QString& value : brokenValues(settingsRows)) ADD_FAILURE() << "broken over two lines: " << value.toStdString();
    QMetaObject::invokeMethod(settingsRows, "positionViewAtBeginning");

    ConfirmRequest request{t(QStringLiteral("删除会话？")),
                           t(QStringLiteral("将清空与“{p0}”在本机的聊天记录，无法恢复。"), {{"p0", "Bob"}}),
                           t(QStringLiteral("删除")), true, {}};
    auto asking = ui.confirm(std::move(request));
    QCoreApplication::processEvents();
    QQuickItem* dialog = find(QStringLiteral("confirm-dialog"));
    ASSERT_NE(dialog, nullptr);
    saveAs(QStringLiteral("language-dialog-") + code);
    expectEverythingFits(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog->property("model").value<QObject*>(), "cancel");
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace velaro::app::testing
