#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include "runtime/clock.h"
#include "screens/drafts/draft_invitee_list_model.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct DraftPaneServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
};

// The right-pane page of a group being created: the invitees' answers as
// they arrive, creating the group by hand once enough friends agreed, and
// giving the draft up. Once the group exists it opens the group's
// conversation in its place, once. Owned by its QML page; work that
// resumes after the page went touches nothing and shows nothing.
class GroupDraftPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // A single-owner group, offered as a topic group.
  Q_PROPERTY(bool single READ single NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  // The validity hint, or the failure once the invitations ran out.
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  // Enough friends agreed and the invitations are still valid.
  Q_PROPERTY(bool statusShown READ statusShown NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // "正在创建群…" while busy, else why the group is not there yet.
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
  Q_PROPERTY(DraftInviteeListModel* invitees READ invitees CONSTANT)

 public:
  GroupDraftPaneModel(DraftPaneServices services, AccountPtr account, models::GroupDraft draft,
                      QObject* parent = nullptr);

  QString title() const { return draft_.name; }
  bool single() const { return draft_.single; }
  bool failed() const;
  QString hint() const;
  bool statusShown() const;
  bool busy() const;
  QString statusText() const;
  bool canCreate() const;
  DraftInviteeListModel* invitees() { return &invitees_; }
  const models::GroupDraft& draft() const { return draft_; }

  // The "创建" button.
  Q_INVOKABLE void create();
  // The "放弃创建" button: asks first.
  Q_INVOKABLE void cancel();

 signals:
  void changed();
  // The draft was given up: a page of its own closes.
  void closed();

 private:
  void refresh();
  void openCreated();
  QCoro::Task<void> runCreate();
  QCoro::Task<void> runCancel();

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  QPointer<HomeModel> home_;
  AccountPtr account_;
  // The last copy seen among the account's drafts; kept once it is gone.
  models::GroupDraft draft_;
  bool creating_ = false;
  bool openedCreated_ = false;
  DraftInviteeListModel invitees_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
