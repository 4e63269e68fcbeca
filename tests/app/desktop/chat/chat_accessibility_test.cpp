// Reads the home with an open conversation through the accessibility tree,
// as a screen reader would: rows, messages and buttons by name and role.
#include <gtest/gtest.h>

#include <QAccessible>

#include "chat_builders.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace {

struct AccessibleNode {
  QAccessible::Role role;
  QString name;
};

// Walks depth first, adding a parent before its children, so the list follows the tree's own
// order. Null children are skipped, and the depth limit ends the walk should the tree nest too
// deep or loop back on itself.
void collectAccessibleNodes(QAccessibleInterface* node, QList<AccessibleNode>& into, int depth = 0) {
  if (!node || depth > 200) return;
  into.append({node->role(), node->text(QAccessible::Name)});
  for (int i = 0; i < node->childCount(); ++i) collectAccessibleNodes(node->child(i), into, depth + 1);
}

class ChatAccessibility : public DesktopChatTest, protected HomeScreen {
 protected:
  // The accessibility state belongs to the whole process, so each test switches it on for itself
  // and TearDown switches it off again for the tests after it.
  void SetUp() override { QAccessible::setActive(true); }
  void TearDown() override { QAccessible::setActive(false); }

  QList<AccessibleNode> tree() {
    // Handles pending events first, so the tree is read after queued updates of the view have been
    // applied.
    QCoreApplication::processEvents();
    QList<AccessibleNode> nodes;
    collectAccessibleNodes(QAccessible::queryAccessibleInterface(&view), nodes);
    return nodes;
  }
  // The role must match exactly, the name only in part, because a name may hold more than the text
  // looked for: a bubble's name also carries its time.
  static bool holds(const QList<AccessibleNode>& nodes, QAccessible::Role role, const QString& part) {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](const AccessibleNode& node) { return node.role == role && node.name.contains(part); });
  }
};

TEST_F(ChatAccessibility, AScreenReaderReadsTheRowsTheMessagesAndTheButtons) {
  state().enterMaster(identity_);
  state().switchTo(account_);
  // The number given here makes the message id, by which the bubble is found again below.
  receive(peer_, 1, QStringLiteral("明天下午三点见"));
  receive(amy_, 2, QStringLiteral("Amy 的消息"));
  root.attach(state(), ui);
  root.setClock(clock_);
  QObject* item = showHome(false);
  ASSERT_NE(item, nullptr);
  QObject* home = item->property("model").value<QObject*>();
  // The pane key has three parts: the kind, the friend's sid and the notice id, which is empty for
  // the private chat.
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
  clock_.advance(0);
  // Stops here if the conversation didn't open, rather than letting the table below fail row by
  // row.
  ASSERT_NE(find("bubble-" + idOf(1)), nullptr);

  const QList<AccessibleNode> nodes = tree();
  const struct {
    QAccessible::Role role;
    QString name;
    const char* what;
  } cases[] = {
      {QAccessible::ListItem, QStringLiteral("Bob"), "the friend's chat row"},
      {QAccessible::ListItem, QStringLiteral("Amy"), "the other chat row"},
      {QAccessible::ListItem, QStringLiteral("明天下午三点见"), "the message bubble"},
      {QAccessible::Button, QStringLiteral("消息"), "a rail button by its label"},
      {QAccessible::Button, QStringLiteral("设置"), "the settings button by its label, not its glyph"},
      {QAccessible::Button, QStringLiteral("发送"), "a composer button by its tooltip"},
      {QAccessible::Button, QStringLiteral("表情"), "the emoji button"},
      {QAccessible::Button, QStringLiteral("新增对话"), "the list's new-conversation button"},
  };
  for (const auto& one : cases) {
    EXPECT_TRUE(holds(nodes, one.role, one.name)) << one.what << ": " << one.name.toStdString();
  }
  // Since names are matched in part, this also rules out a button whose name merely contains the
  // glyph next to its label.
  EXPECT_FALSE(holds(nodes, QAccessible::Button, QStringLiteral("⚙"))) << "a glyph is no name";
}

TEST_F(ChatAccessibility, ABubbleSaysWhoWhatAndWhen) {
  state().enterMaster(identity_);
  state().switchTo(account_);
  receive(peer_, 1, QStringLiteral("你好"));
  root.attach(state(), ui);
  root.setClock(clock_);
  QObject* item = showHome(false);
  ASSERT_NE(item, nullptr);
  QObject* home = item->property("model").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"chat", peer_->sid, ""}))));
  clock_.advance(0);
  QQuickItem* bubble = find("bubble-" + idOf(1));
  ASSERT_NE(bubble, nullptr);
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bubble);
  ASSERT_NE(read, nullptr);
  // The expected time comes from the bubble's own model, so the test depends neither on the
  // label's format nor on the time zone.
  const QString time = bubble->property("model").value<QObject*>()->property("timeLine").toMap().value("time").toString();
  // An empty time would leave the comparison below with nothing to prove about when the message
  // was sent.
  ASSERT_FALSE(time.isEmpty());
  // Compared as a whole, unlike the partial match of holds(), so a sender's name anywhere in it
  // would fail the test.
  EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("你好, ") + time) << "no sender in a 1:1 chat";
}

}  // namespace
}  // namespace velaro::app::testing
