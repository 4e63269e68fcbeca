#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <functional>

#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// A contact-copy code entered where an invite is expected: behind the
// progress it verifies the code's invite, asks whether to copy that
// account's contacts into this one and starts the copy. False, at once,
// when the text is no such code; true once it was handled, whatever the
// answer. Once the copy started, openProgress shows its progress page.
// Nothing is asked or shown once the screen went.
QCoro::Task<bool> handleContactCopyCode(AppState& state, UiHost& ui, QPointer<QObject> screen, AccountPtr account,
                                        QString text, std::function<void()> openProgress);

}  // namespace velaro::app
