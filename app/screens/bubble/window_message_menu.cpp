/*
 * Shows a message's actions and waits for the id of the choice, or nothing when the menu closes
 * without one. The two methods hand over to each other: messageMenu to actionMenu for pop-ups
 * without reactions, actionMenu to messageMenu for sheets. Each hand-over needs the other value of
 * form_, so they cannot call each other in a loop.
 */
#include "screens/bubble/window_message_menu.h"

#include "screens/bubble/message_menu_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> WindowMessageMenu::messageMenu(QPointF at, MessageOptions options) {
  if (options.actions.isEmpty()) co_return std::nullopt;
  if (options.reactions.isEmpty() && form_ == Form::popups) co_return co_await actionMenu(at, std::move(options.actions));
  auto* menu = new MessageMenuModel(at, std::move(options), &ui_);
  if (form_ == Form::sheets) {
    menu->showAsSheet();
    menu->openOn(ui_.clock());
  }
  const auto result = co_await ui_.show(menu);
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<QString>> WindowMessageMenu::actionMenu(QPointF at, QList<MessageAction> actions) {
  if (form_ == Form::sheets) {
    // Named first: GCC 12 destroys a braced temporary inside co_await twice.
    QCoro::Task<std::optional<QString>> sheet =
        messageMenu(at, MessageOptions{.actions = std::move(actions), .reactions = {}, .mine = {}});
    co_return co_await std::move(sheet);
  }
  QList<MenuEntry> entries;
  for (const MessageAction& action : actions) entries.append({action.label, action.icon, action.destructive});
  // The answer is an index into entries, which has the order of actions, so actions must stay
  // unchanged until the id is read from it.
  const std::optional<int> chosen = co_await ui_.menu(at, std::move(entries));
  if (!chosen) co_return std::nullopt;
  co_return actions.at(*chosen).id;
}

}  // namespace velaro::app
