#pragma once

#include <QPointer>
#include <QStringList>
#include <functional>

#include "runtime/clock.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What the chat backup pages are given: the state, the window's dialogs,
// the clock of the bubbles, the home that opens their further pages, the
// clipboard the thread page copies to, and where a page goes when it ends
// (a backup made, a chat deleted, its back button) with the key of the
// page it came from.
struct BackupPageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
  Clipboard& clipboard;
  std::function<void(const QStringList& from)> leave;
};

// The desktop's way out: the page it came from takes the pane.
inline std::function<void(const QStringList&)> openInPane(HomeModel& home) {
  return [home = QPointer<HomeModel>(&home)](const QStringList& from) {
    if (home) home->open(from);
  };
}

}  // namespace velaro::app
