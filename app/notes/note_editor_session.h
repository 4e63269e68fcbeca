#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "notes/note_drafts.h"
#include "notes/note_editor_controller.h"
#include "runtime/clock.h"
#include "runtime/serial_queue.h"
#include "runtime/work_count.h"
#include "services/favorites/favorite_service.h"

// One open note: its blocks, its saves into the favorites shortly after
// each change (one at a time, each taking up what changed before it was
// queued), its attachments, and what happens when the page goes. Made with
// std::make_shared: the saves and the close keep it alive until they end.
namespace velaro::app::notes {

// A note's attachment by its file name.
using NoteFileLoader = std::function<QCoro::Task<QByteArray>(QString)>;

struct NoteOpening {
  AccountPtr account;
  // The favorite of a saved note; none for a new one.
  std::optional<models::FavItem> item;
  // A note someone sent, shown read-only.
  std::optional<models::NoteDoc> readOnlyNote;
  // Where a read-only note's attachments come from; the favorites otherwise.
  NoteFileLoader loadFile;
};

class NoteEditorSession : public std::enable_shared_from_this<NoteEditorSession> {
 public:
  static constexpr qint64 kAutosaveMs = 800;

  NoteEditorSession(favorites::FavoriteService& favorites, Clock& clock, NoteDrafts& drafts, NoteOpening opening);
  NoteEditorSession(const NoteEditorSession&) = delete;
  NoteEditorSession& operator=(const NoteEditorSession&) = delete;
  ~NoteEditorSession();

  NoteEditorController& controller() { return controller_; }
  const AccountPtr& account() const { return account_; }
  bool readOnly() const { return readOnly_; }
  const std::optional<models::FavItem>& item() const { return item_; }
  bool dirty() const { return dirty_; }

  // The page redraws after every change of the note.
  std::function<void()> onChanged;
  // A failed save's text, while the page is there to show it.
  std::function<void(QString)> onSaveFailed;

  // Queues a save of what changed; true once every change is saved.
  QCoro::Task<bool> saveNow();
  QCoro::Task<QByteArray> file(QString name);
  // A new attachment; its fresh name, for the block that shows it.
  QString addFile(QByteArray bytes);
  // Saves, then shows the saved note on the profile or stops; the new flag.
  QCoro::Task<bool> togglePublic();
  // Saves, then deletes the favorite with its files; the note changes no more.
  QCoro::Task<void> deleteNote();
  // The page went: the last save, then the attachments no favorite uses go.
  // A last save that fails keeps the note as a draft for the next opening.
  // Runs once: a later call waits for the first to end and does nothing more.
  static QCoro::Task<void> close(std::shared_ptr<NoteEditorSession> session);

 private:
  void changed();
  QCoro::Task<bool> save(models::NoteDoc note, std::map<QString, QByteArray> files);
  QCoro::Task<void> keepDraft();
  void stopListening();

  favorites::FavoriteService& favorites_;
  Clock& clock_;
  NoteDrafts& drafts_;
  AccountPtr account_;
  bool readOnly_;
  NoteFileLoader loadFile_;
  NoteEditorController controller_;
  std::optional<int> listening_;
  std::optional<models::FavItem> item_;
  bool dirty_ = false;
  Timer saveTimer_;
  SerialQueue saves_;
  // Attachments added here that no save has written yet.
  std::map<QString, QByteArray> newFiles_;
  // Attachments read or written, for the life of the page.
  std::map<QString, QByteArray> loadedFiles_;
  // The note's attachments when it opened, and every one added since.
  QSet<QString> knownFiles_;
  QSet<QString> addedFiles_;
  bool closeStarted_ = false;
  WorkCount closing_;
};

}  // namespace velaro::app::notes
