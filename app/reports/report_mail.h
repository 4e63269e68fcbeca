#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include "places/location_links.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// A prepared report: the reason is left for the user to write.
struct ReportMail {
  QString subject;
  QString body;
  bool operator==(const ReportMail&) const = default;
};

// About a person, with the reported content first when there is some.
ReportMail userReportMail(const QString& name, const QString& sid, const QString& message);
ReportMail groupReportMail(const QString& name, const QString& gid);

// "mailto:" the address, with subject and body percent-encoded as URI components.
QUrl reportMailto(const QString& address, const ReportMail& mail);
// What the clipboard gets when no mail application opens.
QString reportClipboardText(const QString& address, const ReportMail& mail);

// Opens the prepared mail; when nothing opens it, the report goes to the
// clipboard with a snack that names the address.
QCoro::Task<void> mailReport(UrlLauncher& launcher, Clipboard& clipboard, UiHost& ui, QString address,
                             ReportMail mail);

}  // namespace velaro::app
