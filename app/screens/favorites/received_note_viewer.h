#pragma once

#include <functional>

#include "notes/note_viewer.h"
#include "screens/home/home_model.h"
#include "screens/moments/opened_feed_note.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// A note sent in a chat opens as the home's page ("received-note", message
// id): fetched, unpacked and held for the read-only editor made next.
class ReceivedNoteViewer : public notes::NoteViewer {
 public:
  // home: the home shown now, or none.
  ReceivedNoteViewer(AppState& state, UiHost& ui, OpenedFeedNote& opened, std::function<HomeModel*()> home);

  QCoro::Task<void> showNote(AccountPtr account, QString messageId, MediaInfo media,
                             QPointer<QObject> screen) override;

 private:
  AppState& state_;
  UiHost& ui_;
  OpenedFeedNote& opened_;
  std::function<HomeModel*()> home_;
};

}  // namespace velaro::app
