#pragma once

#include <QList>
#include <QString>

#include "identity_fixture.h"
#include "screens/cards/window_card_dialogs.h"
#include "screens/kit/window_ui_host.h"
#include "screens/requests/request_page_services.h"

// An identity with one current sub-account a hundred days into the virtual
// clock, the real desktop dialogs over a desktop UI host, and reports that
// are only recorded.
namespace velaro::app::testing {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;
constexpr qint64 kWeekSeconds = 604'800;

class RecordingReports final : public UserReporter {
 public:
  struct Report {
    QString name;
    QString sid;
    bool operator==(const Report&) const = default;
  };
  QCoro::Task<bool> reportUser(QPointer<const QObject>, AccountPtr, QString name, QString sid,
                               QString) override {
    reports.append({name, sid});
    co_return false;
  }
  QList<Report> reports;
};

class RequestPagesTest : public IdentityStateTest {
 protected:
  RequestPagesTest() : identity_(addIdentity("m1")), account_(addAccount(*identity_, "u1")) {
    clock_.advance(100 * kDayMs);
    state().setCurrent(account_);
  }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }
  models::Time ago(qint64 ms) const { return models::timeFromMilliseconds(clock_.nowMs() - ms); }
  RequestPageServices services() {
    return {.state = state(), .ui = ui_, .clock = clock_, .dialogs = dialogs_, .reports = reports_};
  }
  // The dialog on top of the window's dialog layer, if it is a T.
  template <class T>
  T* shown() {
    const int rows = ui_.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<T*>(ui_.dialogList()->at(rows - 1));
  }
  // The snack bar's text while one shows, else "".
  QString snack() {
    SnackController& bar = *ui_.snackController();
    return bar.visible() ? bar.text() : QString();
  }

  MasterPtr identity_;
  AccountPtr account_;
  WindowUiHost ui_{clock_};
  WindowCardDialogs dialogs_{ui_, state(), clock_, [](AccountPtr, invites::InviteLink) {}};
  RecordingReports reports_;
};

}  // namespace velaro::app::testing
