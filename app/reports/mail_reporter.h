#pragma once

#include "places/location_links.h"
#include "reports/reporters.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct MailReporterServices {
  AppState& state;
  UiHost& ui;
  ReportQuestions& questions;
  UrlLauncher& launcher;
  Clipboard& clipboard;
  QString supportAddress;
};

// Reports by mail to the support address: the question, then blocking when
// asked for (before the mail, so that it holds without a mail application),
// then the prepared mail; each step only while the asking page is open.
class MailReporter final : public UserReporter, public GroupReporter {
 public:
  explicit MailReporter(MailReporterServices services) : services_(std::move(services)) {}

  QCoro::Task<bool> reportUser(QPointer<const QObject> page, AccountPtr account, QString name, QString sid,
                               QString message) override;
  QCoro::Task<void> reportGroup(QPointer<const QObject> page, AccountPtr account, GroupPtr group) override;

 private:
  MailReporterServices services_;
};

}  // namespace velaro::app
