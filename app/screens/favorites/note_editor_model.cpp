/*
 * Shows the blocks of a note session as list rows and carries edits of their text fields back to
 * the session's controller. The controller owns the content; the rows are a copy that refresh()
 * derives from it. Each text field starts with one marker character, so field positions are one
 * higher than block positions, and a missing marker tells edited() that something was deleted or
 * replaced at the start. Typing updates its one row in place, while structural edits go through
 * rebuild(), which gives all rows new keys. Longer work runs in coroutines that check a QPointer
 * after waiting.
 */
#include "screens/favorites/note_editor_model.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <array>
#include <exception>

#include "bindings/media.h"
#include "favorites/favorite_opening.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/bubble/media_text.h"
#include "screens/favorites/favorite_deleting.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

using models::NoteBlockType;

// The names go both ways: rows hand them to the view as the type role, and setType() takes them
// back. A type missing here has an empty name and cannot be chosen. std::pair turns the literals
// into const char*, which gives all entries the one type std::array needs.
constexpr std::array kNoteTypeNames{std::pair{NoteBlockType::p, "p"},     std::pair{NoteBlockType::ul, "ul"},
                                    std::pair{NoteBlockType::ol, "ol"},   std::pair{NoteBlockType::todo, "todo"},
                                    std::pair{NoteBlockType::img, "img"}, std::pair{NoteBlockType::audio, "audio"}};

QString noteTypeName(NoteBlockType type) {
  for (const auto& [each, name] : kNoteTypeNames) {
    if (each == type) return QString::fromLatin1(name);
  }
  return {};
}

std::optional<NoteBlockType> noteTypeNamed(const QString& name) {
  for (const auto& [each, text] : kNoteTypeNames) {
    if (name == QLatin1String(text)) return each;
  }
  return std::nullopt;
}

QString noteFieldWithoutMarkers(QString field) { return field.remove(NoteEditorModel::kMarker); }

// Wraps the single photo in a list, so that the camera and the gallery can share insertPicked().
// The camera must last until the photo is taken.
QCoro::Task<QList<media::PickedMedia>> photoOf(camera::Camera& device) {
  QList<media::PickedMedia> photo;
  photo.append(co_await device.takePhoto());
  co_return photo;
}

}  // namespace

NoteEditorModel::NoteEditorModel(FavoritePageServices services, FilePicker& pictures,
                                 std::shared_ptr<notes::NoteEditorSession> session,
                                 std::function<QCoro::Task<void>()> favorite, QObject* parent)
    : KeyedListModel(parent),
      services_(std::move(services)),
      pictures_(pictures),
      session_(std::move(session)),
      favorite_(std::move(favorite)) {
  newNote_ = !readOnly() && !session_->item();
  session_->onChanged = [this] { refresh(); };
  QPointer<NoteEditorModel> self(this);
  UiHost& ui = services_.ui;
  // The session is shared and its closing runs detached from the destructor, so a save may fail
  // after the page has gone; the message is then dropped. The UiHost is captured by reference
  // because it outlives the page.
  session_->onSaveFailed = [self, &ui](const QString& text) {
    if (self) showSnack(ui, text);
  };
  refresh();
}

// Stops the ticker and the voice before anything they work with goes. A running recording and the
// voice move into a detached task, since cancelling takes longer than a destructor can wait.
NoteEditorModel::~NoteEditorModel() {
  recordTicker_.cancel();
  if (ownVoice_) ownVoice_->dispose();
  // A clip still recording is dropped; the recorder stays until it stopped.
  if (recording_) {
    // Both are parameters, not captures: a coroutine's parameters live in its own frame, whereas
    // captures would go with the temporary lambda at the first suspension.
    startDetached(
        [](std::shared_ptr<voice::VoiceRecording> recording, std::unique_ptr<PaneVoice> voice) -> QCoro::Task<void> {
          co_await recording->cancel();
          voice.reset();
        }(std::move(recording_), std::move(ownVoice_)),
        QStringLiteral("note recording"));
  }
  // The task gets its own share of the session, which therefore lives on after this model until
  // closing is done.
  startDetached(notes::NoteEditorSession::close(session_), QStringLiteral("close note"));
}

int NoteEditorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant NoteEditorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const NoteBlockRow& row = rows_[index.row()];
  switch (role) {
    case TypeRole: return row.type;
    case FieldRole: return row.field;
    case BoldRole: return row.bold;
    case DoneRole: return row.done;
    case NumberRole: return row.number;
    case ThumbRole: return row.thumb;
    case AspectRole: return row.aspect;
    case LengthRole: return row.length;
    case ClipRole: return row.clip;
    default: return {};
  }
}

QHash<int, QByteArray> NoteEditorModel::roleNames() const {
  return {{TypeRole, "type"},     {FieldRole, "field"}, {BoldRole, "bold"},     {DoneRole, "done"},
          {NumberRole, "number"}, {ThumbRole, "thumb"}, {AspectRole, "aspect"}, {LengthRole, "length"},
          {ClipRole, "clip"}};
}

// A text block's field holds at least the marker, even when the block is empty; a media block's
// field is empty. rebuild() uses this to tell which rows can take the focus. A block without a
// list number shows 0.
NoteBlockRow NoteEditorModel::rowOf(int index) const {
  const notes::NoteEditorController& c = session_->controller();
  const models::NoteBlock& block = c.blocks()[index];
  NoteBlockRow row{.key = QStringLiteral("%1-%2").arg(generation_).arg(index),
                   .type = noteTypeName(block.t),
                   .field = block.isMedia() ? QString() : kMarker + block.text,
                   .done = block.t == NoteBlockType::todo && block.done,
                   .number = c.olNumber(index).value_or(0)};
  for (const models::BoldSpan& span : block.bold) {
    // Shifted by one for the marker: bold over characters 0 to 3 of the block is 1 to 4 in the
    // field.
    row.bold.append(QVariant(QVariantList{static_cast<qint64>(span.start + 1), static_cast<qint64>(span.end + 1)}));
  }
  if (block.t == NoteBlockType::img) {
    if (!block.thumb.isEmpty()) {
      row.thumb = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(block.thumb.toBase64());
    }
    // Both sides must be at least 1, which also rules out a division by zero; otherwise the row
    // keeps its default aspect. A picture of 400 by 300 gives about 1.33.
    if (block.w >= 1 && block.h >= 1) row.aspect = static_cast<double>(block.w) / static_cast<double>(block.h);
  }
  if (block.t == NoteBlockType::audio) {
    row.length = formatVideoTime(block.durationMs);
    row.clip = QStringLiteral("note:") + block.file;
  }
  return row;
}

void NoteEditorModel::refresh() {
  const qsizetype count = session_->controller().blocks().size();
  // While edited() passes on typed text and no block came or went, only that row can differ. It
  // keeps its key and is replaced in place, so the field being typed in is not taken for a new
  // one.
  if (typedBlock_ && count == rows_.size()) {
    const int typed = *typedBlock_;
    NoteBlockRow row = rowOf(typed);
    if (!(row == rows_[typed])) {
      rows_[typed] = std::move(row);
      emit dataChanged(index(typed), index(typed));
    }
    emit changed();
    return;
  }
  QList<NoteBlockRow> next;
  // Removing blocks can leave the current one past the end: index 4 with 4 blocks left becomes 3.
  current_ = std::clamp(current_, 0, static_cast<int>(count) - 1);
  for (int i = 0; i < count; ++i) next.append(rowOf(i));
  applyRows(rows_, std::move(next));
  emit changed();
}

// For changes the fields on screen cannot follow by themselves. Raising the generation turns key
// 3-2 into 4-2, so no row passes for one from before and each takes its text anew from the
// controller.
void NoteEditorModel::rebuild(std::optional<int> focusBlock, int focusOffset) {
  ++generation_;
  refresh();
  // Media rows have an empty field and are passed over, as are indexes outside the rows. The
  // requested position is one further on, because of the marker.
  if (focusBlock && *focusBlock >= 0 && *focusBlock < rows_.size() && !rows_[*focusBlock].field.isEmpty()) {
    current_ = *focusBlock;
    emit focusRequested(*focusBlock, focusOffset + 1);
  }
}

QString NoteEditorModel::currentType() const {
  const QList<models::NoteBlock>& blocks = session_->controller().blocks();
  return current_ < blocks.size() ? noteTypeName(blocks[current_].t) : QString();
}

bool NoteEditorModel::showHint() const {
  const QList<models::NoteBlock>& blocks = session_->controller().blocks();
  // Only for a note with nothing in it yet: a single text block without text.
  return !readOnly() && blocks.size() == 1 && !blocks[0].isMedia() && blocks[0].text.isEmpty();
}

// The current block is the target of bold(), setType() and insertPicture(), which take no index of
// their own.
void NoteEditorModel::focused(int index) {
  if (index < 0 || index >= rows_.size() || index == current_) return;
  current_ = index;
  emit changed();
}

// Tells from the marker what happened. With it in place, the rest is the new text; gone with the
// text unchanged, the block joins the one before; gone with other text, the whole field was
// replaced. A line break in the result then splits the block.
void NoteEditorModel::edited(int index, const QString& field, int caret) {
  notes::NoteEditorController& c = session_->controller();
  if (readOnly() || index < 0 || index >= c.blocks().size() || c.blocks()[index].isMedia()) return;
  current_ = index;
  QString text;
  bool markerBack = false;
  if (field.startsWith(kMarker)) {
    text = field.mid(1);
  } else if (field == c.blocks()[index].text) {
    // The marker alone went: Backspace at the block's start.
    const notes::CaretSpot spot = c.mergeWithPrevious(index);
    // In an empty block the field is now empty too, which equals its text, so Backspace works
    // there as well. The focus goes to the spot where the two blocks met.
    rebuild(spot.block, spot.offset);
    return;
  } else {
    // An input method replaced the whole text, marker and all.
    text = noteFieldWithoutMarkers(field);
    // The field on screen now lacks its marker, and only a rebuild puts it back.
    markerBack = true;
  }
  // The break itself is not stored: "ab", a break and "cd" become "abcd", split at 2 into "ab" and
  // "cd", with the focus at the start of the second.
  if (const qsizetype lineBreak = text.indexOf(u'\n'); lineBreak >= 0) {
    c.updateText(index, text.left(lineBreak) + text.mid(lineBreak + 1));
    rebuild(c.splitAt(index, static_cast<int>(lineBreak)), 0);
    return;
  }
  // Set only around this call, so that a refresh it causes takes the in-place path and later ones
  // do not.
  typedBlock_ = index;
  c.updateText(index, text);
  typedBlock_.reset();
  if (markerBack) {
    // Moves the caret back by the number of markers removed: caret 5 in a field of 5 with one
    // stray marker becomes 4. rebuild() adds the step for the new marker.
    const int offset = std::clamp(caret + static_cast<int>(text.size() - field.size()), 0, static_cast<int>(text.size()));
    rebuild(index, offset);
  }
}

void NoteEditorModel::bold(int selectionStart, int selectionEnd) {
  notes::NoteEditorController& c = session_->controller();
  if (readOnly() || current_ >= c.blocks().size() || c.blocks()[current_].isMedia()) return;
  const int length = static_cast<int>(c.blocks()[current_].text.size());
  // The ends may come in either order and count the marker. Selecting 4 back to 0 gives -1 and 3,
  // clamped to 0 and 3.
  const int start = std::clamp(std::min(selectionStart, selectionEnd) - 1, 0, length);
  const int end = std::clamp(std::max(selectionStart, selectionEnd) - 1, 0, length);
  c.toggleBold(current_, start, end);
}

// An unknown name changes nothing. The generation stays as it is, so the rows keep their keys.
void NoteEditorModel::setType(const QString& type) {
  const std::optional<NoteBlockType> chosen = noteTypeNamed(type);
  if (readOnly() || !chosen || current_ >= rows_.size()) return;
  session_->controller().setType(current_, *chosen);
}

void NoteEditorModel::toggleDone(int index) {
  if (!readOnly() && index >= 0 && index < rows_.size()) session_->controller().toggleDone(index);
}

// Undoing can change any block, not just the current one, so all fields are made anew; no focus is
// requested.
void NoteEditorModel::undo() {
  if (readOnly()) return;
  session_->controller().undo();
  rebuild();
}

void NoteEditorModel::redo() {
  if (readOnly()) return;
  session_->controller().redo();
  rebuild();
}

void NoteEditorModel::saveNow() {
  if (readOnly()) return;
  // The session is passed as a parameter, which keeps it alive until the save ends even if the
  // page closes meanwhile.
  startDetached([](std::shared_ptr<notes::NoteEditorSession> session) -> QCoro::Task<void> {
    co_await session->saveNow();
  }(session_), QStringLiteral("save note"));
}

void NoteEditorModel::removeBlock(int index) {
  if (readOnly() || index < 0 || index >= rows_.size()) return;
  session_->controller().removeBlock(index);
  rebuild();
}

// The bytes go to the session first, since the block refers to them only by the name addFile()
// returns; openPictureNow() reads them back by that name.
void NoteEditorModel::insertPicture(QByteArray bytes, QByteArray thumb, std::int64_t width, std::int64_t height) {
  const QString name = session_->addFile(std::move(bytes));
  // Remembered now, because a refresh during the insertion may change current_.
  const int after = current_;
  session_->controller().insertMedia(after, models::NoteBlock::image(name, width, height, std::move(thumb)));
  // Aims at the text after the picture: with block 1 current, the picture is expected at 2 and the
  // focus at 3. If no text row is there, rebuild() leaves the focus alone.
  rebuild(after + 2, 0);
}

void NoteEditorModel::insertImage() { startDetached(insertImageNow(), QStringLiteral("insert note picture")); }

void NoteEditorModel::chooseImageSource() {
  startDetached(chooseImageSourceNow(), QStringLiteral("insert note picture"));
}

void NoteEditorModel::usePhoneSheets(SheetChooser choose, camera::Camera* camera) {
  chooseOnSheet_ = std::move(choose);
  camera_ = camera;
}

QCoro::Task<void> NoteEditorModel::insertImageNow() {
  if (readOnly()) co_return;
  QCoro::Task<void> inserting = insertPicked(pictures_.pick(PickKind::images, false));
  co_await std::move(inserting);
}

QCoro::Task<void> NoteEditorModel::chooseImageSourceNow() {
  if (readOnly()) co_return;
  // Without a sheet there is nothing to choose from, so the picture picker opens directly.
  if (!chooseOnSheet_) {
    co_await insertImageNow();
    co_return;
  }
  QPointer<NoteEditorModel> self(this);
  QList<SheetOption> options;
  if (camera_) {
    options.append({.key = QStringLiteral("camera"), .icon = QStringLiteral("📷"), .label = t(QStringLiteral("拍照"))});
  }
  options.append({.key = QStringLiteral("gallery"),
                  .icon = QStringLiteral("🖼"),
                  .label = t(QStringLiteral("从相册选择"))});
  options.append({.key = QStringLiteral("cancel"), .icon = {}, .label = t(QStringLiteral("取消"))});
  QCoro::Task<std::optional<QString>> asking = chooseOnSheet_(std::move(options));
  const std::optional<QString> source = co_await std::move(asking);
  // A dismissed sheet gives no value. The cancel option does give one, but its key matches neither
  // branch below.
  if (!self || !source) co_return;
  if (*source == u"gallery") {
    co_await insertImageNow();
  } else if (*source == u"camera" && camera_) {
    QCoro::Task<void> inserting = insertPicked(photoOf(*camera_));
    co_await std::move(inserting);
  }
}

// The picking is already under way when it arrives here, as a QCoro task starts when it is made.
// Choosing nothing ends quietly; a failure in picking, reading or making the thumbnail ends in one
// message. The page is checked again before the insertion, so a late picture does not reach a
// closed note.
QCoro::Task<void> NoteEditorModel::insertPicked(QCoro::Task<QList<media::PickedMedia>> picking) {
  QPointer<NoteEditorModel> self(this);
  UiHost& ui = services_.ui;
  std::exception_ptr failure;
  try {
    const QList<media::PickedMedia> picked = co_await std::move(picking);
    if (picked.isEmpty() || !self) co_return;
    QByteArray bytes = co_await picked.first().read();
    AppArgs<wire::api::MakeThumbnail> args{.image = bytes};
    const Thumbnail made = co_await makeThumbnail(args);
    if (self) self->insertPicture(std::move(bytes), made.jpeg, made.width, made.height);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) showSnack(ui, t(QStringLiteral("插入图片失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

namespace {

// Takes the bytes by value, so that the coroutine's frame holds them.
QCoro::Task<QByteArray> givenBytes(QByteArray bytes) { co_return bytes; }

}  // namespace

void NoteEditorModel::openPicture(int index) { startDetached(openPictureNow(index), QStringLiteral("note picture")); }

QCoro::Task<void> NoteEditorModel::openPictureNow(int index) {
  const QList<models::NoteBlock>& blocks = session_->controller().blocks();
  if (!services_.viewer || index < 0 || index >= blocks.size() || blocks[index].t != models::NoteBlockType::img)
    co_return;
  // A copy, since the note can be edited while the file is read, which would leave a reference
  // into the blocks stale.
  const models::NoteBlock block = blocks[index];
  QPointer<NoteEditorModel> self(this);
  MediaViewerHost* viewer = services_.viewer;
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  // Read whole first: a picture that cannot be read opens nothing.
  QByteArray bytes;
  try {
    QCoro::Task<QByteArray> reading = session_->file(block.file);
    bytes = co_await std::move(reading);
  } catch (...) {
    co_return;
  }
  if (!self || bytes.isEmpty()) co_return;
  MediaInfo picture;
  picture.kind = QStringLiteral("image");
  picture.name = block.file;
  picture.width = block.w;
  picture.height = block.h;
  picture.thumb = block.thumb;
  const models::Message shown(models::Message::Fields{
      .id = QStringLiteral("note:") + block.file, .out = true, .at = now, .media = picture});
  // The only entry's bytes are captured in open, which ignores the MediaInfo it is handed, so
  // showing the picture needs no further read from the session.
  MediaViewerRequest request{.entries = {ViewerEntry{.message = shown, .sender = {}}},
                             .initial = 0,
                             .actions = {},
                             .open = [bytes](MediaInfo) { return givenBytes(bytes); },
                             .openFile = {}};
  co_await viewer->showMediaViewer(std::move(request));
}

void NoteEditorModel::favorite() {
  if (canFavorite()) startDetached(favorite_(), QStringLiteral("favorite note"));
}

// The order is what chooseMore() counts by. A saved note has forward at 0, public at 1 and delete
// at 2; before the first save there is no item and delete stands alone at 0.
QStringList NoteEditorModel::moreActions() const {
  QStringList actions;
  const std::optional<models::FavItem>& item = session_->item();
  if (item) actions << QStringLiteral("forward");
  if (item && item->kind == models::FavKind::note) actions << QStringLiteral("public");
  actions << QStringLiteral("delete");
  return actions;
}

// The public label reads the session's item, so that action may be asked for only when
// moreActions() lists it.
QString NoteEditorModel::moreLabel(const QString& action) const {
  if (action == u"forward") return t(QStringLiteral("转发"));
  if (action == u"public") {
    return session_->item()->isPublic ? t(QStringLiteral("取消在个人页公开"))
                                      : t(QStringLiteral("在个人页公开"));
  }
  return t(QStringLiteral("删除"));
}

QVariantList NoteEditorModel::moreEntries() const {
  QVariantList entries;
  for (const QString& action : moreActions()) {
    entries.append(QVariantMap{{QStringLiteral("label"), moreLabel(action)},
                               {QStringLiteral("icon"), QString()},
                               {QStringLiteral("destructive"), action == u"delete"}});
  }
  return entries;
}

void NoteEditorModel::chooseMore(int entry) {
  const QStringList actions = moreActions();
  if (entry >= 0 && entry < actions.size()) startDetached(chooseMoreNow(actions[entry]), QStringLiteral("note menu"));
}

void NoteEditorModel::moreOnSheet() { startDetached(moreOnSheetNow(), QStringLiteral("note menu")); }

QCoro::Task<void> NoteEditorModel::moreOnSheetNow() {
  if (readOnly() || !chooseOnSheet_) co_return;
  QPointer<NoteEditorModel> self(this);
  QList<SheetOption> options;
  for (const QString& action : moreActions()) {
    options.append({.key = action, .icon = {}, .label = moreLabel(action)});
  }
  options.append({.key = QStringLiteral("cancel"), .icon = {}, .label = t(QStringLiteral("取消"))});
  QCoro::Task<std::optional<QString>> asking = chooseOnSheet_(std::move(options));
  const std::optional<QString> chosen = co_await std::move(asking);
  // The list is asked again after the wait, because the actions may have changed while the sheet
  // was open. The cancel key is not among them and so does nothing.
  if (self && chosen && moreActions().contains(*chosen)) co_await chooseMoreNow(*chosen);
}

// The action is taken by value, as the caller's list is gone by the time a wait ends. The local
// share of the session keeps it alive across the waits, even when the page closes.
QCoro::Task<void> NoteEditorModel::chooseMoreNow(QString action) {
  QPointer<NoteEditorModel> self(this);
  const std::shared_ptr<notes::NoteEditorSession> session = session_;
  UiHost& ui = services_.ui;
  if (action == u"forward") {
    // Saved first, so that what is forwarded includes the latest edits; without an item even then,
    // there is nothing to forward.
    co_await session->saveNow();
    if (!self || !session->item()) co_return;
    const favorites::FavoriteContext context{.state = services_.state, .ui = ui, .screen = this};
    co_await favorites::forwardFavorite(context, session->account(), *session->item());
  } else if (action == u"public") {
    std::exception_ptr failure;
    bool nowPublic = false;
    try {
      nowPublic = co_await session->togglePublic();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
      showSnack(ui, t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    } else {
      showSnack(ui, nowPublic ? t(QStringLiteral("已在个人页公开，好友打开你的个人页时能看到"))
                              : t(QStringLiteral("已取消在个人页公开")));
    }
  } else if (action == u"delete") {
    ConfirmRequest question = favoriteDeleteQuestion();
    const std::optional<bool> confirmed = co_await showConfirmDialog(ui, std::move(question));
    // Goes on only after a clear yes: a dismissed dialog has no value and also compares unequal to
    // true.
    if (confirmed != true || !self) co_return;
    HomeModel& home = services_.home;
    QPointer<HomeModel> pane(&home);
    try {
      co_await session->deleteNote();
    } catch (const std::exception&) {
      // The page stays open with its note.
      co_return;
    }
    // Closes the pane only while this page still exists, so that a page opened in its place during
    // the deletion stays open.
    if (pane && self) pane->close();
  }
}

}  // namespace velaro::app

#include "moc_note_editor_model.cpp"
