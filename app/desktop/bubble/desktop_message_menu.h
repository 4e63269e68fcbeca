#pragma once

#include "chat_actions/message_menu.h"

namespace velaro::app {

class DesktopUiHost;

// The message menus as desktop pop-ups: the plain desktop menu when there
// are no reactions to offer, else the menu with the reaction row.
class DesktopMessageMenu final : public MessageMenuHost {
 public:
  explicit DesktopMessageMenu(DesktopUiHost& ui) : ui_(ui) {}

  QCoro::Task<std::optional<QString>> messageMenu(QPointF at, MessageOptions options) override;
  QCoro::Task<std::optional<QString>> actionMenu(QPointF at, QList<MessageAction> actions) override;

 private:
  DesktopUiHost& ui_;
};

}  // namespace velaro::app
