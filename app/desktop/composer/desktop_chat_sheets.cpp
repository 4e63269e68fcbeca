#include "desktop/composer/desktop_chat_sheets.h"

#include <QGuiApplication>
#include <QVariantMap>

#include "desktop/composer/burn_dialog_model.h"
#include "desktop/composer/contact_pick_dialog_model.h"
#include "desktop/composer/link_dialog_model.h"
#include "desktop/composer/link_history_dialog_model.h"
#include "desktop/composer/pin_entry_dialog_model.h"
#include "desktop/composer/pin_setup_dialog_model.h"
#include "desktop/composer/sticker_manage_dialog_model.h"

namespace velaro::app {

QCoro::Task<std::optional<std::int64_t>> DesktopChatSheets::chooseBurnTime(std::int64_t current) {
  const std::optional<QVariant> result = co_await ui_.show(new BurnDialogModel(current, &ui_));
  if (!result) co_return std::nullopt;
  co_return result->toLongLong();
}

QCoro::Task<std::optional<PinSeal>> DesktopChatSheets::setUpPin(PinSeal current, bool editing) {
  auto* dialog = new PinSetupDialogModel(current.pin, current.hint, editing, &ui_);
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  if (!result) co_return std::nullopt;
  const QVariantMap seal = result->toMap();
  PinSeal chosen{.pin = seal.value(QStringLiteral("pin")).toString(),
                 .hint = seal.value(QStringLiteral("hint")).toString()};
  co_return chosen;
}

QCoro::Task<void> DesktopChatSheets::manageStickers(AppState& state, AccountPtr account, StickerAdd add) {
  co_await ui_.show(new StickerManageDialogModel(state, ui_, std::move(account), std::move(add), &ui_));
}

QCoro::Task<std::optional<QString>> DesktopChatSheets::enterPin(QString hint, int triesLeft, bool mine) {
  const std::optional<QVariant> result =
      co_await ui_.show(new PinEntryDialogModel(std::move(hint), triesLeft, mine, &ui_));
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<QList<CardInfo>>> DesktopChatSheets::pickContactCards(AccountPtr account, QString recipient) {
  const std::optional<QVariant> result = co_await ui_.show(new ContactPickDialogModel(*account, recipient, &ui_));
  if (!result) co_return std::nullopt;
  co_return ContactPickDialogModel::cardsOf(*result);
}

QCoro::Task<std::optional<QList<models::FavItem>>> DesktopChatSheets::pickFavorites(AccountPtr) {
  co_return std::nullopt;
}

QCoro::Task<std::optional<chat::LinkCompose>> DesktopChatSheets::composeLink(AccountPtr account, LinkForget forget) {
  std::optional<models::LinkPreset> edited;
  QList<models::LinkPreset> history = account ? account->linkHistory : QList<models::LinkPreset>();
  if (!history.isEmpty()) {
    const std::optional<QVariant> chosen =
        co_await ui_.show(new LinkHistoryDialogModel(std::move(history), std::move(forget), &ui_));
    if (!chosen) co_return std::nullopt;
    LinkHistoryChoice choice = LinkHistoryDialogModel::choiceOf(*chosen);
    if (choice.preset && !choice.edit) {
      co_return chat::LinkCompose{.url = choice.preset->url, .auth = choice.preset->draft(), .replaces = std::nullopt};
    }
    edited = std::move(choice.preset);
  }
  // The system clipboard needs a GUI application; without one nothing is pasted.
  const Clipboard* clipboard = qGuiApp ? &clipboard_ : nullptr;
  const std::optional<QVariant> result = co_await ui_.show(new LinkDialogModel(ui_, clipboard, std::move(edited), &ui_));
  if (!result) co_return std::nullopt;
  co_return LinkDialogModel::composeOf(*result);
}

}  // namespace velaro::app
