#pragma once

#include <QList>
#include <QPointF>
#include <QStringList>
#include <optional>

#include "chat_actions/message_menu.h"

namespace velaro::app::testing {

// Answers each menu with the next scripted key and records where it opened.
class ScriptedMenus final : public MessageMenuHost {
 public:
  QCoro::Task<std::optional<QString>> messageMenu(QPointF at, MessageOptions options) override {
    calls.append({QStringLiteral("message"), at, options.ids(), options.reactions});
    co_return next();
  }
  QCoro::Task<std::optional<QString>> actionMenu(QPointF at, QList<MessageAction> actions) override {
    QStringList ids;
    for (const MessageAction& action : actions) ids.append(action.id);
    calls.append({QStringLiteral("actions"), at, ids, {}});
    co_return next();
  }

  struct Call {
    QString kind;
    QPointF at;
    QStringList ids;
    QStringList reactions;
  };
  QList<Call> calls;
  QList<std::optional<QString>> answers;

 private:
  std::optional<QString> next() { return answers.isEmpty() ? std::nullopt : answers.takeFirst(); }
};

}  // namespace velaro::app::testing
