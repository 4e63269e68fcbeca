#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

#include "links/link_meta_cache.h"
#include "notes/note_viewer.h"
#include "places/location_links.h"
#include "runtime/clock.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/received/opening_set.h"
#include "shares/received_shares.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// One received link or note as its row shows it.
struct ReceivedRow {
  QString key;      // where it came from and the message id
  QString id;       // the message id
  QString title;    // a link's page name or site name; a note's title
  QString address;  // a link's address; empty for a note
  QString source;   // the friend, or the member and the group
  QString time;
  QByteArray picture;    // the site's icon or the note's thumbnail; empty for none
  bool opening = false;  // being opened now
  bool selected = false; // the pane shows this note
  bool operator==(const ReceivedRow&) const = default;
};

struct ReceivedListServices {
  AppState& state;
  WindowUiHost& ui;
  Clock& clock;
  HomeModel& home;
  UrlLauncher& browser;
  LinkMetaCache* previews = nullptr;  // none: links show their site names
  notes::NoteViewer* notes = nullptr; // none: notes do not open
  OpeningSet& links;                  // the links being opened, for the whole app
};

// The web addresses or the notes that others sent the sub-account, across
// its conversations and groups, newest first: the desktop home's links and
// notes columns and the phone's pages of both. Nothing is kept: every change
// of the state reads the lists anew. A tap opens the item once at a time
// (a link in the browser, resolved first when it carries a login; a note
// read only); the menu forwards it.
class ReceivedListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  Q_PROPERTY(QString emptyIcon READ emptyIcon CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  // The right-click menu of every row: "转发".
  Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY textsChanged)

 public:
  enum class Kind { Links, Notes };
  Q_ENUM(Kind)

  enum Role {
    IdRole = Qt::UserRole + 1,  // the message id
    TitleRole,
    AddressRole,  // a link's address under its title; empty for a note
    SourceRole,
    TimeRole,
    PictureRole,  // bytes of the site icon or the note's thumbnail; empty: the fallback
    OpeningRole,
    SelectedRole,  // the right pane shows this note
  };
  Q_ENUM(Role)

  ReceivedListModel(ReceivedListServices services, AccountPtr account, Kind kind, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Kind kind() const { return kind_; }
  QString title() const;
  QString emptyText() const;
  QString emptyIcon() const;
  bool empty() const { return rows_.isEmpty(); }
  static QVariantList menuEntries();
  const QList<ReceivedRow>& rows() const { return rows_; }

  // Ignored while the item is being opened.
  Q_INVOKABLE void open(int row);
  Q_INVOKABLE void forward(int row);
  // The phone's long press: a sheet with "转发".
  Q_INVOKABLE void showActions(int row);

 signals:
  void textsChanged();
  void rowsChanged();

 private:
  void refresh();
  QList<ReceivedShare> shares() const;
  std::optional<ReceivedShare> shareOf(const QString& key) const;
  ReceivedRow rowOf(const ReceivedShare& share, models::Time now) const;
  QCoro::Task<void> openLink(ReceivedShare share);
  QCoro::Task<void> actionsOf(QString key);

  ReceivedListServices services_;
  AccountPtr account_;
  Kind kind_;
  OpeningSet notesOpening_;  // the notes being opened from this list
  QList<ReceivedRow> rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
