// A group's bubble in a mirrored window and in German, desktop and phone:
// the sender's name, the quote, the content and the reactions each start at
// the box's start edge, however narrow beside the others, and a quote cut to
// the bubble keeps its start.
#include "group_chat_fixture.h"
#include "language_window.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class GroupLanguage : public LanguageWindowOver<GroupChatTest> {
 protected:
  GroupLanguage() : LanguageWindowOver(1100, 720) {}

  // Bob's greeting and Carol's answer quoting it, liked by Bob.
  void beforeShowing() override {
    const models::Message bob = receive(bob_, QStringLiteral("大家好，周六的活动定在上午十点，地点还是老地方 🎉"));
    clock_.advance(60'000);
    carol_said_ = receive(carol_, QStringLiteral("收到！我会带上相机和三脚架，到时候也可以帮大家拍一张合照 📷"),
                          [&](models::Message::Fields& fields) { fields.reply = bob.id(); });
    group_->applyReaction(carol_said_.id(), QStringLiteral("👍"), bob_, {.on = true, .ts = clock_.nowMs(), .op = "op-r"});
    state().notifyListeners();
  }

  // In each language, with the group opened by the step given and left by
  // the other; the pictures are named after the screen.
  void expectCarolsLinesFromTheStart(const QString& screen, const std::function<void()>& openGroup,
                                     const std::function<void()>& leaveGroup = [] {}) {
    for (const Lang lang : {Lang::de, Lang::ar}) {
      SCOPED_TRACE(langName(lang).toStdString());
      switchTo(lang);
      openGroup();
      QQuickItem* bubble = nullptr;
      ASSERT_TRUE(velaro::testing::runUntil([&] {
        bubble = find(QStringLiteral("message-") + carol_said_.id());
        QQuickItem* lines = bubble ? find(QStringLiteral("bubble-lines"), bubble) : nullptr;
        return lines && lines->isVisible();
      }));
      saveAs(screen + u'-' + langName(lang));
      const QStringList checked = expectLinesFromTheStart(bubble, lang == Lang::ar);
      for (const char* line : {"sender-name", "bubble-quote", "reaction-chips"}) {
        EXPECT_TRUE(checked.contains(QString::fromLatin1(line))) << line << " in " << checked.join(", ").toStdString();
      }
      // Cut to the bubble's width, the quote keeps its start in either direction.
      QQuickItem* quoted = find(QStringLiteral("reply-quote-text"), bubble);
      ASSERT_NE(quoted, nullptr);
      QString start = quoted->property("text").toString();
      if (start.endsWith(u'…')) start.chop(1);
      EXPECT_FALSE(start.isEmpty());
      EXPECT_TRUE(quoted->property("fullText").toString().startsWith(start)) << start.toStdString();
      leaveGroup();
    }
  }

  models::Message carol_said_;
};

TEST_F(GroupLanguage, OnTheDesktopABubblesLinesStartAtTheStartEdge) {
  ASSERT_NE(showWindow(), nullptr);
  expectCarolsLinesFromTheStart(QStringLiteral("language-group"), [&] {
    QObject* home = find(QStringLiteral("home"))->property("model").value<QObject*>();
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"group", group_->gid})));
    QCoreApplication::processEvents();
  });
}

TEST_F(GroupLanguage, OnThePhoneABubblesLinesStartAtTheStartEdge) {
  view.resize(390, 844);
  ASSERT_NE(showWindow(ApplicationRoot::Mobile), nullptr);
  expectCarolsLinesFromTheStart(QStringLiteral("mobile-language-group"), [&] {
    QObject* home =
        find(QStringLiteral("mobile-root"))->property("homeModel").value<QObject*>()->property("home").value<QObject*>();
    QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"group", group_->gid})));
    QCoreApplication::processEvents();
  }, [&] {
    QTest::keyClick(&view, Qt::Key_Escape);
    QCoreApplication::processEvents();
  });
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
