#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "places/location_links.h"
#include "ui/ui_host.h"

// The one way the app opens a web address from a chat.
namespace velaro::app::chat {

// Gives the address to open for the one sent, for links with a login.
using LinkResolver = std::function<QCoro::Task<QString>(QString address)>;

struct LinkOpening {
  QString address;
  bool confirm = true;
  LinkResolver resolve;  // none: the address itself is opened
};

// The question asked before a link opens, showing the address as sent.
ConfirmRequest openLinkQuestion(const QString& address);

// Asks first when told to, resolves the address, then hands it to the
// browser; a browser that does not start gets a snack bar. Stops quietly
// once the owner is gone. A resolver's failure passes on to the caller.
QCoro::Task<void> openLink(UiHost& ui, UrlLauncher& launcher, QPointer<QObject> owner, LinkOpening opening);

}  // namespace velaro::app::chat
