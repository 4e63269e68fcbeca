#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "favorites/favorite_opening.h"
#include "favorites/favorite_sharing.h"
#include "runtime/clock.h"
#include "screens/chat/pane_voice.h"
#include "screens/home/home_model.h"
#include "services/favorites/favorite_service.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One favorite's card on the phone's favorites page.
struct FavoriteCard {
  QString key;  // the favorite's id
  QString kind;
  QString title;     // the text, a link's text, a file's or place's name, a note's first line
  QString subtitle;  // a link's domain, a file's size, a place's address, a note's summary
  QString sender;
  QString date;
  QStringList thumbs;  // data URLs (empty for an icon); one, or up to four for an album
  int more = 0;        // an album's items beyond its first three, on its fourth tile
  QString duration;    // a video's badge, or a voice clip's length
  QString clip;        // a voice clip's key for the playback
  bool forwardable = true;
  bool selected = false;
  bool operator==(const FavoriteCard&) const = default;
};

// What the favorites page works with; all outlive it.
struct FavoritesScreenServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;  // a note or a text opens as its page ("fav", id)
  favorites::FavoriteShows shows;
  // Where a file favorite goes when tapped; none: to its page, as a text.
  favorites::FileHandOver handFileOn;
};

// The phone's favorites page of one sub-account, "收藏" or, as a picker,
// "选择收藏": the search, the kind filters, and one card per favorite, the
// most recently updated first. Browsing, a card opens its favorite by kind
// and its menu forwards or deletes it; picking, a card is chosen after a
// question, or, in multi-select, ticked (up to 20) and sent together.
class FavoritesScreenModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(bool picker READ picker CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
  // The filter's key and label; empty for none.
  Q_PROPERTY(QString filter READ filterKey NOTIFY filtersChanged)
  Q_PROPERTY(QString filterLabel READ filterLabel NOTIFY filtersChanged)
  // Each: key, label.
  Q_PROPERTY(QVariantList filters READ filters CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY filtersChanged)
  Q_PROPERTY(bool multiSelect READ multiSelect NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY selectionChanged)
  Q_PROPERTY(bool canSend READ canSend NOTIFY selectionChanged)
  // The clip playing or loading, empty for none.
  Q_PROPERTY(QString playingClip READ playingClip NOTIFY voiceChanged)

 public:
  static constexpr int kMostPicked = 20;

  enum Role {
    KindRole = Qt::UserRole + 1,
    TitleRole,
    SubtitleRole,
    SenderRole,
    DateRole,
    ThumbsRole,
    MoreRole,
    DurationRole,
    ClipRole,
    SelectedRole,
  };
  Q_ENUM(Role)

  FavoritesScreenModel(FavoritesScreenServices services, AccountPtr account, bool picker, QObject* parent = nullptr);
  ~FavoritesScreenModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<FavoriteCard>& rows() const { return rows_; }

  bool picker() const { return picker_; }
  QString title() const;
  QString search() const { return search_; }
  void setSearch(const QString& search);
  QString filterKey() const;
  QString filterLabel() const;
  QVariantList filters() const;
  bool empty() const { return rows_.isEmpty(); }
  QString emptyText() const;
  bool multiSelect() const { return multiSelect_; }
  QString selectedText() const;
  QString sendLabel() const;
  bool canSend() const { return !selection_.isEmpty(); }
  QString playingClip() const;

  // What the voice cards play on; without it they do not play. It outlives
  // the model.
  void usePlayback(voice::VoicePlayback& playback);
  void keepVoice(std::unique_ptr<PaneVoice> voice);

  // Sets the filter; the current one stays (only clearFilter removes it).
  Q_INVOKABLE void chooseFilter(const QString& key);
  Q_INVOKABLE void clearFilter();
  // "多选" and "取消": flips multi-select and empties the selection.
  Q_INVOKABLE void toggleMultiSelect();
  Q_INVOKABLE void tap(int row);
  // Each: label, icon, destructive; none while picking.
  Q_INVOKABLE QVariantList menuEntries(int row) const;
  Q_INVOKABLE void chooseMenu(int row, int entry);
  Q_INVOKABLE void newNote();
  Q_INVOKABLE void toggleVoice(int row);
  Q_INVOKABLE void send();
  QCoro::Task<void> tapNow(int row);
  QCoro::Task<void> chooseMenuNow(int row, int entry);
  QCoro::Task<void> sendNow();

 signals:
  void filtersChanged();
  void rowsChanged();
  void selectionChanged();
  void voiceChanged();
  // The picker's choice, in the list's order.
  void picked(const QStringList& ids);

 private:
  void refresh();
  FavoriteCard cardOf(const models::FavItem& item, models::Time now) const;
  std::optional<models::FavItem> itemAt(int row) const;
  favorites::FavoriteContext context() { return {.state = services_.state, .ui = services_.ui, .screen = this}; }

  FavoritesScreenServices services_;
  AccountPtr account_;
  bool picker_;
  QString search_;
  std::optional<favorites::FavFilter> filter_;
  bool multiSelect_ = false;
  QSet<QString> selection_;
  QList<FavoriteCard> rows_;
  QHash<QString, models::FavItem> items_;  // by row key
  std::unique_ptr<PaneVoice> ownVoice_;
  voice::VoicePlayback* playback_ = nullptr;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
