#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>

#include "chat/avatars.h"
#include "runtime/clock.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One row of the contacts column.
struct ContactRow {
  QString key;
  // "section" (a heading), "recovery" (a friend asking to restore the
  // friendship), "entry" (opens the requests or disconnected page),
  // "contact" or "disconnected" (a search's friend to re-apply to, its
  // status as the time).
  QString kind;
  QStringList paneKey;  // what a click opens; empty for none
  QString title;
  QString subtitle;
  QString time;
  QString icon;  // an entry's icon
  chat::AvatarFace avatar;
  qint64 badge = 0;
  QString action;  // a heading's button, or empty
  bool selected = false;
  // A "cards" row (the phone's strips): each card's key, kind ("received",
  // "sent" or empty), name, text and status.
  QVariantList cards;
  bool operator==(const ContactRow&) const = default;
};

// Where the contacts are listed: the desktop's column, or the phone's
// contacts tab, whose headings carry counts, whose requests and disconnected
// friends stand as strips of three cards, and whose contacts go by name or
// most recently added first; or the phone's contact search, which lists
// nothing before a query, then the matching contacts and disconnected
// friends under counted headings.
enum class ContactLayout { column, phoneTab, phoneSearch };

// The contacts column of the home for one sub-account: without search text
// the recovery requests and the entries of the requests and disconnected
// pages, then the connected friends by name, matching the search text; the
// row of the pane's key is selected. Rows update in place when the state
// or the pane changes. Lives as long as the column shows this sub-account.
class ContactListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  // No contact is listed: show the empty text below the rows.
  Q_PROPERTY(bool noContacts READ noContacts NOTIFY rowsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY searchChanged)
  Q_PROPERTY(bool sortByName READ sortByName NOTIFY rowsChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "section", "recovery", "entry", "contact"
    PaneKeyRole,                  // QStringList: what a click opens
    TitleRole,                    // the heading, name or entry title
    SubtitleRole,                 // a contact's last message, a recovery's line
    TimeRole,                     // a contact's last message time
    IconRole,                     // an entry's icon
    AvatarRole,                   // seed, label, picked, picture (see chat::AvatarFace)
    BadgeRole,                    // an entry's count; 0 for none
    ActionRole,                   // a heading's button text, or empty
    SelectedRole,                 // bool: the pane shows what the row opens
    CardsRole,                    // a "cards" row's cards
    KeyRole,                      // the row's stable key
  };
  Q_ENUM(Role)

  ContactListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                   ContactLayout layout = ContactLayout::column, QObject* parent = nullptr);
  ~ContactListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  static QString title();
  QString search() const { return search_; }
  void setSearch(const QString& search);
  bool noContacts() const { return noContacts_; }
  bool sortByName() const { return sortByName_; }
  QString emptyText() const;
  const QList<ContactRow>& rows() const { return rows_; }

  // The header's "加好友".
  Q_INVOKABLE void addFriend();
  // Opens what the row opens; recovery rows and headings open nothing.
  Q_INVOKABLE void open(int row);
  // A contact row's right-click menu; each: label, icon, destructive.
  Q_INVOKABLE QVariantList menuEntries(int row) const;
  Q_INVOKABLE void chooseMenu(int row, int entry);
  // A recovery row's "确认", and the heading's "全部确认".
  Q_INVOKABLE void confirmRecovery(int row);
  Q_INVOKABLE void confirmAll();
  // The phone's heading buttons: "全部确认", the two "更多" and the order.
  Q_INVOKABLE void sectionAction(int row);
  // The phone's contacts order: by name, or most recently added first.
  Q_INVOKABLE void toggleSort();
  QCoro::Task<void> confirmRecoveryNow(int row);
  QCoro::Task<void> confirmAllNow();

 signals:
  void textsChanged();
  void searchChanged();
  void rowsChanged();

 private:
  void refresh();
  QList<ContactRow> fixedRows(qint64 nowMs) const;
  QList<ContactRow> phoneStrips(models::Time now) const;
  // The heading of the contacts, with the count and the order on the phone.
  ContactRow contactsHeading(qsizetype count) const;
  QList<ContactRow> searchRows(const QString& query, qint64 nowMs);
  // With the last message of its private chat, if any.
  ContactRow contactRow(const FriendPtr& contact, const models::Message* last, qint64 nowMs) const;
  ContactRow entryRow(const QString& key, const QString& title, const QString& icon, qint64 badge) const;
  // Awaits a confirmation already started; a failure shows its snack.
  QCoro::Task<void> reportConfirmation(QCoro::Task<void> confirming);

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  AccountPtr account_;
  ContactLayout layout_;
  bool sortByName_ = true;
  QString search_;
  bool noContacts_ = true;
  QList<ContactRow> rows_;
  QHash<QString, FriendPtr> contacts_;                 // by row key
  QHash<QString, models::FriendRequest> recoveries_;   // by row key
  StateSubscription subscription_;                     // last: it goes first
};

}  // namespace velaro::app
