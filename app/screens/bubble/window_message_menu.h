#pragma once

#include "chat_actions/message_menu.h"

namespace velaro::app {

class WindowUiHost;

// The message menus in the window's dialog layer: as desktop pop-ups (the
// plain desktop menu when there are no reactions to offer, else the menu
// with the reaction row), or as the phone's actions sheet.
class WindowMessageMenu final : public MessageMenuHost {
 public:
  enum class Form { popups, sheets };
  explicit WindowMessageMenu(WindowUiHost& ui, Form form = Form::popups) : ui_(ui), form_(form) {}

  QCoro::Task<std::optional<QString>> messageMenu(QPointF at, MessageOptions options) override;
  QCoro::Task<std::optional<QString>> actionMenu(QPointF at, QList<MessageAction> actions) override;

 private:
  WindowUiHost& ui_;
  Form form_;
};

}  // namespace velaro::app
