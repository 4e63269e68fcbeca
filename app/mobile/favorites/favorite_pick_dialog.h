#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <optional>

#include "mobile/favorites/favorites_screen_model.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The phone's favourites picker: the favorites page in its picking mode,
// filling the window above the chat; it closes with the ids chosen.
class FavoritePickDialog : public DialogModel {
  Q_OBJECT
  Q_PROPERTY(FavoritesScreenModel* screen READ screen CONSTANT)

 public:
  FavoritePickDialog(FavoritesScreenServices services, AccountPtr account, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("favorite-pick"); }
  FavoritesScreenModel* screen() const { return screen_; }
  Q_INVOKABLE void back() { dismiss(); }

 private:
  FavoritesScreenModel* screen_;
};

// The favorites chosen, in the list's order; none when the page was left.
QCoro::Task<std::optional<QList<models::FavItem>>> pickFavoritesOnPhone(WindowUiHost& ui,
                                                                        FavoritesScreenServices services,
                                                                        AccountPtr account);

}  // namespace velaro::app
