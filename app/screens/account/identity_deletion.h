#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Deletes the identity and everything of it from this device after two
// questions, behind the progress. Without network nothing is deleted and
// "请先连接网络" is shown while the page lives; other failures pass on.
// True when the identity was deleted.
QCoro::Task<bool> deleteIdentity(UiHost& ui, AppState& state, MasterPtr identity, QPointer<QObject> page);

}  // namespace velaro::app
