/*
 * Connects a note's editor to its stored favorite. Each edit marks the note dirty and starts a
 * timer, whose end queues a save of a snapshot of the blocks and the new attachments. A successful
 * save records the favorite for the next one to update; a failed one marks the note dirty again.
 * Closing runs a last save, then either keeps a draft or drops attachments the note no longer
 * uses. The coroutines hold a shared pointer to the session, since the page may let go of it while
 * they wait.
 */
#include "notes/note_editor_session.h"

#include <exception>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::notes {
namespace {

models::NoteDoc noteOpenedBy(const NoteOpening& opening) {
  if (opening.readOnlyNote) return *opening.readOnlyNote;
  if (opening.item && opening.item->note) return *opening.item->note;
  return {};
}

// Holds the session by value until the save ends and drops the result, as save() already reports a
// failure.
QCoro::Task<void> noteAutosave(std::shared_ptr<NoteEditorSession> session) { co_await session->saveNow(); }

}  // namespace

// Members are built in the order the class declares them, so controller_ reads the opening's item
// before item_ moves it out. A read-only session keeps no item.
NoteEditorSession::NoteEditorSession(favorites::FavoriteService& favorites, Clock& clock, NoteDrafts& drafts,
                                     NoteOpening opening)
    : favorites_(favorites),
      clock_(clock),
      drafts_(drafts),
      account_(std::move(opening.account)),
      readOnly_(opening.readOnlyNote.has_value()),
      loadFile_(std::move(opening.loadFile)),
      controller_(noteOpenedBy(opening), clock),
      item_(readOnly_ ? std::nullopt : std::move(opening.item)) {
  for (const QString& name : controller_.toDoc().files()) knownFiles_.insert(name);
  listening_ = controller_.listen([this] { changed(); });
}

NoteEditorSession::~NoteEditorSession() { stopListening(); }

void NoteEditorSession::stopListening() {
  if (listening_) controller_.unlisten(*listening_);
  listening_.reset();
}

void NoteEditorSession::changed() {
  if (!readOnly_) {
    // Every edit puts a new timer in place of the last, so a save waits for 800 ms without
    // changes.
    dirty_ = true;
    // The timer goes with the session: this is alive when it fires.
    saveTimer_ = clock_.startTimer(kAutosaveMs, [this] {
      startDetached(noteAutosave(shared_from_this()), QStringLiteral("autosave note"));
    });
  }
  if (onChanged) onChanged();
}

QCoro::Task<bool> NoteEditorSession::saveNow() {
  const std::shared_ptr<NoteEditorSession> self = shared_from_this();
  saveTimer_.cancel();
  if (!dirty_) {
    // Nothing new to save, but an earlier save may still be running. An empty job waits behind it,
    // and dirty_ then tells whether it failed.
    QCoro::Task<bool> waiting = saves_.run([self]() -> QCoro::Task<bool> { co_return !self->dirty_; });
    co_return co_await std::move(waiting);
  }
  // Cleared before the snapshot is taken, so an edit made while the save runs sets it again and is
  // not mistaken for saved.
  dirty_ = false;
  QCoro::Task<bool> saving =
      saves_.run([self, note = controller_.toDoc(), files = newFiles_]() -> QCoro::Task<bool> {
        co_return co_await self->save(note, files);
      });
  co_return co_await std::move(saving);
}

QCoro::Task<bool> NoteEditorSession::save(models::NoteDoc note, std::map<QString, QByteArray> files) {
  std::exception_ptr failure;
  try {
    // The favorite the previous save left: a new note gets exactly one.
    QCoro::Task<models::FavItem> saving = favorites_.saveNote(account_, note, item_, files);
    models::FavItem saved = co_await std::move(saving);
    // An emptied note forgets its favorite, so text typed later is saved without an item to
    // update.
    if (note.isEmpty()) {
      item_.reset();
    } else {
      item_ = std::move(saved);
    }
    for (const QString& name : note.files()) {
      const auto written = files.find(name);
      // Only attachments that were in this snapshot and are named by its note count as written.
      // One whose block was removed stays in newFiles_, so that undoing the removal still sends it
      // with the next save.
      if (written == files.end()) continue;
      loadedFiles_[name] = written->second;
      newFiles_.erase(name);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return !dirty_;
  relayLog(QStringLiteral("save note failed: ") + logType(failure));
  // No timer starts here: the next edit or saveNow() call tries again.
  dirty_ = true;
  if (onSaveFailed) onSaveFailed(t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  co_return false;
}

QCoro::Task<QByteArray> NoteEditorSession::file(QString name) {
  // Copies: QCoro's co_return moves from a non-const lvalue, which would empty the kept bytes.
  if (const auto added = newFiles_.find(name); added != newFiles_.end()) co_return QByteArray(added->second);
  if (const auto loaded = loadedFiles_.find(name); loaded != loadedFiles_.end()) co_return QByteArray(loaded->second);
  const std::shared_ptr<NoteEditorSession> self = shared_from_this();
  // The bytes are kept once read, so a later request for the same name is answered from memory.
  QCoro::Task<QByteArray> reading = loadFile_ ? loadFile_(name) : favorites_.openNoteFile(account_, name);
  QByteArray bytes = co_await std::move(reading);
  self->loadedFiles_[name] = bytes;
  co_return bytes;
}

// Does not mark the note dirty by itself; the edit that inserts the block naming the file does.
QString NoteEditorSession::addFile(QByteArray bytes) {
  const QString name = uuidV7(clock_.nowMs());
  newFiles_[name] = std::move(bytes);
  knownFiles_.insert(name);
  addedFiles_.insert(name);
  return name;
}

QCoro::Task<bool> NoteEditorSession::togglePublic() {
  const std::shared_ptr<NoteEditorSession> self = shared_from_this();
  // Saving first gives a new note the favorite whose flag is to change. Without one, as for an
  // empty note, the answer is false.
  co_await saveNow();
  if (!item_) co_return false;
  QCoro::Task<models::FavItem> setting = favorites_.setNotePublic(account_, *item_, !item_->isPublic);
  item_ = co_await std::move(setting);
  if (onChanged) onChanged();
  co_return item_->isPublic;
}

QCoro::Task<void> NoteEditorSession::deleteNote() {
  const std::shared_ptr<NoteEditorSession> self = shared_from_this();
  co_await saveNow();
  if (item_) {
    QCoro::Task<void> removing = favorites_.remove(account_, *item_);
    co_await std::move(removing);
  }
  // With no item left, close() treats every known attachment as unused; without the listener,
  // later edits no longer start a save.
  item_.reset();
  stopListening();
}

QCoro::Task<void> NoteEditorSession::keepDraft() {
  NoteDraft draft{.itemId = item_ ? item_->id : QString(), .note = controller_.toDoc()};
  for (const QString& name : draft.note.files()) {
    // Attachments the note opened with are not copied into the draft. For added ones both maps are
    // searched, because a successful save moves the bytes from newFiles_ to loadedFiles_.
    if (!addedFiles_.contains(name)) continue;
    if (const auto added = newFiles_.find(name); added != newFiles_.end()) {
      draft.files[name] = added->second;
    } else if (const auto loaded = loadedFiles_.find(name); loaded != loadedFiles_.end()) {
      draft.files[name] = loaded->second;
    }
  }
  try {
    QCoro::Task<void> keeping = drafts_.keep(account_, std::move(draft));
    co_await std::move(keeping);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("keep note draft failed: ") + logType(std::current_exception()));
  }
}

QCoro::Task<void> NoteEditorSession::close(std::shared_ptr<NoteEditorSession> session) {
  if (session->closeStarted_) {
    co_await session->closing_.drained();
    co_return;
  }
  session->closeStarted_ = true;
  // Held until this coroutine ends, on every path out, which is what later callers wait for.
  const WorkCount::Held closing(session->closing_);
  // Cleared before the last save, so that neither it nor its failure calls into a page that is
  // gone.
  session->onChanged = {};
  session->onSaveFailed = {};
  if (session->readOnly_) co_return;
  const bool saved = co_await session->saveNow();
  session->stopListening();
  if (!saved) {
    // The attachments stay too: the draft's note may still name them.
    co_await session->keepDraft();
    co_return;
  }
  // Opened with a, then b added and a removed: the known files are a and b, the note names b, so a
  // is dropped. Without a favorite all of them go.
  QSet<QString> unused = session->knownFiles_;
  if (session->item_) {
    for (const QString& name : session->controller_.toDoc().files()) unused.remove(name);
  }
  try {
    QCoro::Task<void> dropping = session->favorites_.dropNoteFiles(session->account_, std::move(unused));
    co_await std::move(dropping);
  } catch (const std::exception&) {
    relayLog(QStringLiteral("drop note files failed: ") + logType(std::current_exception()));
  }
}

}  // namespace velaro::app::notes
