#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "notes/note_drafts.h"
#include "runtime/clock.h"
#include "screens/home/home_model.h"
#include "services/favorites/favorite_service.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One favorite in the favorites column.
struct FavoriteRow {
  QString key;  // the favorite's id
  QString kind;
  QString title;
  QString subtitle;
  QString time;
  QString thumb;  // a data URL of its picture, or empty for the kind's icon
  QString duration;  // a video's badge, or empty
  bool forwardable = true;
  bool selected = false;
  bool operator==(const FavoriteRow&) const = default;
};

// The favorites column of the home for one sub-account: the new-note
// button, the search, the kind chips and one row per favorite, the most
// recently updated first; a row opens its favorite in the pane, its menu
// forwards or deletes it. Lives as long as the column shows this account.
class FavoriteListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
  // Each chip: key ("" for all), label, selected.
  Q_PROPERTY(QVariantList chips READ chips NOTIFY filtersChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY filtersChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // the favorite kind's name
    TitleRole,
    SubtitleRole,
    TimeRole,
    ThumbRole,     // data URL or empty
    DurationRole,  // a video's length, or empty
    SelectedRole,  // bool: the pane shows the favorite
  };
  Q_ENUM(Role)

  // With drafts, the notes whose last save failed are saved now, and the
  // user is told how that went.
  FavoriteListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                    notes::NoteDrafts* drafts = nullptr, QObject* parent = nullptr);
  ~FavoriteListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString search() const { return search_; }
  void setSearch(const QString& search);
  QVariantList chips() const;
  bool empty() const { return rows_.isEmpty(); }
  QString emptyText() const;
  const QList<FavoriteRow>& rows() const { return rows_; }

  // "" removes the filter; the current filter's chip removes it too.
  Q_INVOKABLE void chooseChip(const QString& key);
  Q_INVOKABLE void newNote();
  Q_INVOKABLE void open(int row);
  // Each: label, icon, destructive.
  Q_INVOKABLE QVariantList menuEntries(int row) const;
  Q_INVOKABLE void chooseMenu(int row, int entry);
  QCoro::Task<void> chooseMenuNow(int row, int entry);
  QCoro::Task<void> recoverDrafts(notes::NoteDrafts& drafts);

 signals:
  void filtersChanged();
  void rowsChanged();

 private:
  void refresh();
  FavoriteRow rowOf(const models::FavItem& item, models::Time now) const;

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  AccountPtr account_;
  QString search_;
  std::optional<favorites::FavFilter> filter_;
  QList<FavoriteRow> rows_;
  QHash<QString, models::FavItem> items_;  // by row key
  StateSubscription subscription_;          // last: it goes first
};

}  // namespace velaro::app
