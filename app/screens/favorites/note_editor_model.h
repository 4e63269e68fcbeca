#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <QVariantList>
#include <memory>

#include "notes/note_editor_session.h"
#include "runtime/clock.h"
#include "screens/chat/pane_voice.h"
#include "screens/composer/composer_devices.h"
#include "screens/favorites/favorite_detail_model.h"
#include "screens/pickers/option_sheet_model.h"
#include "ui/keyed_list_model.h"
#include "voice/voice_recording.h"

namespace velaro::app {

// One block of the note editor as the page draws it.
struct NoteBlockRow {
  QString key;   // "<rebuild>-<index>": every view is made afresh after a rebuild
  QString type;  // "p", "ul", "ol", "todo", "img", "audio"
  QString field;  // a text block's field: the marker, then the text
  QVariantList bold;  // [start, end] in field positions
  bool done = false;
  int number = 0;  // a numbered item's number
  QString thumb;   // an image's thumbnail as a data URL
  double aspect = 4.0 / 3.0;
  QString length;  // a voice clip's length
  QString clip;    // a voice clip's key for the playback: "note:" and its file
  bool operator==(const NoteBlockRow&) const = default;
};

// The note editor pane: the blocks of one note, the tools, the more menu,
// and the saves of its session. Editable for a new or saved note, read-only
// for a received one. The page's going away starts the session's close.
// The desktop and the phone draw the same editor; the phone asks its
// choices on sheets (usePhoneSheets).
class NoteEditorModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
  Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)
  Q_PROPERTY(bool pendingBold READ pendingBold NOTIFY changed)
  Q_PROPERTY(QString currentType READ currentType NOTIFY changed)
  Q_PROPERTY(bool showHint READ showHint NOTIFY changed)
  // A new note's first field takes the caret as the page opens.
  Q_PROPERTY(bool focusAtStart READ focusAtStart CONSTANT)
  Q_PROPERTY(bool canFavorite READ canFavorite CONSTANT)
  Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
  Q_PROPERTY(bool recording READ recording NOTIFY changed)
  // Minutes and two-digit seconds since the recording started.
  Q_PROPERTY(QString recordingTime READ recordingTime NOTIFY changed)
  // The clip playing or loading ("note:" and its file), empty for none.
  Q_PROPERTY(QString playingClip READ playingClip NOTIFY voiceChanged)
  Q_PROPERTY(bool clipLoading READ clipLoading NOTIFY voiceChanged)

 public:
  // Zero-width space in front of each field's text: a Backspace at a block's
  // start removes it, so it is seen even in an empty block.
  static constexpr QChar kMarker{0x200B};

  enum Role {
    TypeRole = Qt::UserRole + 1,
    FieldRole,
    BoldRole,
    DoneRole,
    NumberRole,
    ThumbRole,
    AspectRole,
    LengthRole,
    ClipRole,
  };
  Q_ENUM(Role)

  NoteEditorModel(FavoritePageServices services, FilePicker& pictures, std::shared_ptr<notes::NoteEditorSession> session,
                  std::function<QCoro::Task<void>()> favorite = {}, QObject* parent = nullptr);
  ~NoteEditorModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<NoteBlockRow>& rows() const { return rows_; }
  notes::NoteEditorSession& session() { return *session_; }

  bool readOnly() const { return session_->readOnly(); }
  bool canUndo() const { return session_->controller().canUndo(); }
  bool canRedo() const { return session_->controller().canRedo(); }
  bool pendingBold() const { return session_->controller().pendingBold(); }
  QString currentType() const;
  bool showHint() const;
  bool focusAtStart() const { return newNote_; }
  bool canFavorite() const { return readOnly() && static_cast<bool>(favorite_); }
  bool canRecord() const { return !readOnly() && recorder_ != nullptr; }
  bool recording() const { return recording_ && recording_->recording(); }
  QString recordingTime() const;
  QString playingClip() const;
  bool clipLoading() const { return playback_ && playback_->loading(); }

  // What clips are recorded and played with; without them no clip records
  // or plays. Both outlive the model. folder: where clips are recorded,
  // empty for the voice folder.
  void useVoice(voice::VoiceRecorder* recorder, voice::VoicePlayback& playback,
                voice::VoiceRecording::FolderProvider folder = {});
  // The page's own voice, kept for its life.
  void keepVoice(std::unique_ptr<PaneVoice> voice);
  // Shows the options on a sheet; the chosen key, none when dismissed.
  using SheetChooser = std::function<QCoro::Task<std::optional<QString>>(QList<SheetOption>)>;
  // What the phone's picture source and more sheets are asked with, and
  // the camera of "拍照" (none: only the gallery is offered).
  void usePhoneSheets(SheetChooser choose, camera::Camera* camera);

  // A text field changed; its text and its caret (field positions).
  Q_INVOKABLE void edited(int index, const QString& field, int caret);
  Q_INVOKABLE void focused(int index);
  // The bold tool over the field's selection (field positions).
  Q_INVOKABLE void bold(int selectionStart, int selectionEnd);
  Q_INVOKABLE void setType(const QString& type);
  Q_INVOKABLE void toggleDone(int index);
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  Q_INVOKABLE void saveNow();
  Q_INVOKABLE void removeBlock(int index);
  Q_INVOKABLE void insertImage();
  // The phone's "插入图片": a photo or a picture of the gallery, as chosen.
  Q_INVOKABLE void chooseImageSource();
  Q_INVOKABLE void favorite();
  // A picture's block tapped: the picture in the media viewer once read.
  Q_INVOKABLE void openPicture(int index);
  QCoro::Task<void> openPictureNow(int index);
  // A click starts a recording; a click while one runs ends it and adds
  // the clip after the current block.
  Q_INVOKABLE void toggleRecording();
  QCoro::Task<void> startRecording();
  QCoro::Task<void> endRecording();
  // The phone's voice button: held, it records; let go, the clip is added.
  Q_INVOKABLE void holdRecording(bool held);
  // Plays or pauses the clip of a voice block.
  Q_INVOKABLE void toggleVoice(int index);
  QCoro::Task<void> playClip(int index);
  // Each: label, icon, destructive.
  Q_INVOKABLE QVariantList moreEntries() const;
  Q_INVOKABLE void chooseMore(int entry);
  // The phone's "更多": the entries on a sheet with "取消".
  Q_INVOKABLE void moreOnSheet();
  QCoro::Task<void> moreOnSheetNow();
  QCoro::Task<void> insertImageNow();
  QCoro::Task<void> chooseImageSourceNow();
  QCoro::Task<void> chooseMoreNow(QString action);
  // Inserts a picture the user chose: its bytes, thumbnail and size.
  void insertPicture(QByteArray bytes, QByteArray thumb, std::int64_t width, std::int64_t height);

 signals:
  void changed();
  void voiceChanged();
  // After a rebuild: the field of the block takes the caret there.
  void focusRequested(int block, int position);

 private:
  void refresh();
  // Rebuilds every view; the caret goes to the block's offset when given.
  void rebuild(std::optional<int> focusBlock = std::nullopt, int focusOffset = 0);
  NoteBlockRow rowOf(int index) const;
  QStringList moreActions() const;
  QString moreLabel(const QString& action) const;
  // Reads the picked picture, makes its thumbnail and inserts it.
  QCoro::Task<void> insertPicked(QCoro::Task<QList<media::PickedMedia>> picking);

  FavoritePageServices services_;
  FilePicker& pictures_;
  std::shared_ptr<notes::NoteEditorSession> session_;
  std::function<QCoro::Task<void>()> favorite_;
  SheetChooser chooseOnSheet_;
  camera::Camera* camera_ = nullptr;
  std::unique_ptr<PaneVoice> ownVoice_;
  voice::VoiceRecorder* recorder_ = nullptr;
  voice::VoicePlayback* playback_ = nullptr;
  voice::VoiceRecording::FolderProvider recordFolder_;
  std::shared_ptr<voice::VoiceRecording> recording_;
  // Still wanted once the microphone opens: a click meanwhile cancels it.
  bool recordWanted_ = false;
  Timer recordTicker_;
  bool newNote_ = false;
  int generation_ = 0;
  int current_ = 0;
  // While a keystroke changes this block's text: no other row changes, so
  // only its row is made again.
  std::optional<int> typedBlock_;
  QList<NoteBlockRow> rows_;
};

}  // namespace velaro::app
