// The window in several languages: a switch reaches the pages open at that
// moment, a right-to-left language mirrors the window, and the home, a
// conversation, the settings and a dialog are rendered offscreen in English,
// Japanese, Arabic and German (the PNGs land in the build folder's screens/)
// with no text cut off or running out of its place.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "chat_builders.h"
#include "home_screen.h"
#include "host_channels/host_channels.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/pickers/choose_one_model.h"
#include "screens/pickers/window_pickers.h"
#include "screens/settings/settings_preferences.h"
#include "screens/settings/text_size_dialog_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A text on screen that does not fit where it is shown.
struct MisfitText {
  QString objectName;
  QString text;
};

bool holdsIdeographs(const QString& text) {
  static const QRegularExpression ideograph(QStringLiteral("[\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}]"));
  return ideograph.match(text).hasMatch();
}

bool shownOnScreen(const QQuickItem* item) { return item->isVisible() && item->opacity() > 0; }

class LanguageScreens : public DesktopChatTest, protected HomeScreen {
 protected:
  ~LanguageScreens() override {
    if (windowRoot_) switchTo(Lang::hans);
  }

  // The window's root over the state, with the home of the friend's account.
  QQuickItem* showWindow() {
    state().enterMaster(identity_);
    state().switchTo(account_);
    receive(peer_, 1, "hello");
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nAppRoot {}\n", QUrl());
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    QObject* item = component.create();
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (!item) return nullptr;
    windowRoot_ = qobject_cast<ApplicationRoot*>(item->property("appRoot").value<QObject*>());
    windowRoot_->attach(state(), ui);
    windowRoot_->setClock(clock_);
    windowRoot_->setPreferences(preferences());
    view.setContent(QUrl(), &component, item);
    view.show();
    QCoreApplication::processEvents();
    return view.rootObject();
  }

  QObject* homeModel() { return find(QStringLiteral("home"))->property("model").value<QObject*>(); }

  void openPane(const QStringList& key) {
    QMetaObject::invokeMethod(homeModel(), "open", Q_ARG(QStringList, key));
    QCoreApplication::processEvents();
  }

  void selectSection(const QString& section) {
    QMetaObject::invokeMethod(homeModel(), "select", Q_ARG(QString, section));
    QCoreApplication::processEvents();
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

  // Texts elided, or wider or taller than the place they were given.
  static QList<MisfitText> misfits(QQuickItem* from) {
    QList<MisfitText> found;
    if (!shownOnScreen(from) || from->width() <= 0) return found;
    if (from->inherits("QQuickText") && !from->property("text").toString().isEmpty()) {
      const bool wraps = from->property("wrapMode").toInt() != 0;
      const bool elided = from->property("truncated").toBool();
      const bool wider = from->property("contentWidth").toReal() > from->width() + 1;
      const bool taller = wraps && from->property("contentHeight").toReal() > from->height() + 1;
      if (elided || wider || taller) found.append({from->objectName(), from->property("text").toString()});
    }
    for (QQuickItem* child : from->childItems()) found += misfits(child);
    return found;
  }

  void saveAs(const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(QDir(velaro::testing::screensDir()).filePath(name + QStringLiteral(".png"))));
  }

  void expectEverythingFits(const QString& screen) {
    for (const MisfitText& misfit : misfits(view.rootObject())) {
      ADD_FAILURE() << screen.toStdString() << ": \"" << misfit.text.toStdString() << "\" ("
                    << misfit.objectName.toStdString() << ") does not fit";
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

    openPane({"chat", peer_->sid, ""});
    saveAs(QStringLiteral("language-conversation-") + code);
    expectEverythingFits(QStringLiteral("conversation"));

    selectSection(QStringLiteral("settings"));
    openPane({"settings", "lang"});
    saveAs(QStringLiteral("language-settings-") + code);
    expectEverythingFits(QStringLiteral("settings"));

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
