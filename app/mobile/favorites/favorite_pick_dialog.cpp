/*
 * Shows the favorites page in picking mode as a dialog and turns the ids it returns into
 * favorites. The screen's picked signal closes the dialog, and the waiting coroutine then looks
 * the ids up in the account's list.
 */
#include "mobile/favorites/favorite_pick_dialog.h"

namespace velaro::app {

FavoritePickDialog::FavoritePickDialog(FavoritesScreenServices services, AccountPtr account, QObject* parent)
    : DialogModel(parent), screen_(new FavoritesScreenModel(std::move(services), std::move(account), true, this)) {
  connect(screen_, &FavoritesScreenModel::picked, this, [this](const QStringList& ids) { finish(QVariant(ids)); });
}

QCoro::Task<std::optional<QList<models::FavItem>>> pickFavoritesOnPhone(WindowUiHost& ui,
                                                                        FavoritesScreenServices services,
                                                                        AccountPtr account) {
  // Bound before services is moved into the dialog, as the list is read after the dialog closes.
  AppState& state = services.state;
  auto* dialog = new FavoritePickDialog(std::move(services), account, &ui);
  const std::optional<QVariant> result = co_await ui.show(dialog);
  if (!result) co_return std::nullopt;
  const QStringList ids = result->toStringList();
  QList<models::FavItem> chosen;
  // Read again after the wait, so a favorite deleted meanwhile is left out; if none remains, the
  // result is the same as leaving the page.
  for (const models::FavItem& item : state.favorites().list(*account)) {
    if (ids.contains(item.id)) chosen.append(item);
  }
  if (chosen.isEmpty()) co_return std::nullopt;
  co_return chosen;
}

}  // namespace velaro::app

#include "moc_favorite_pick_dialog.cpp"
