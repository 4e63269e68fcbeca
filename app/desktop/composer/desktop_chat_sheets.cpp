#include "desktop/composer/desktop_chat_sheets.h"

#include <QVariantMap>

#include "desktop/composer/burn_dialog_model.h"
#include "desktop/composer/pin_entry_dialog_model.h"
#include "desktop/composer/pin_setup_dialog_model.h"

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

QCoro::Task<std::optional<QString>> DesktopChatSheets::enterPin(QString hint, int triesLeft, bool mine) {
  const std::optional<QVariant> result =
      co_await ui_.show(new PinEntryDialogModel(std::move(hint), triesLeft, mine, &ui_));
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

QCoro::Task<std::optional<QList<CardInfo>>> DesktopChatSheets::pickContactCards(AccountPtr, QString) {
  co_return std::nullopt;
}

}  // namespace velaro::app
