#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "media/chat_file_opener.h"
#include "runtime/clock.h"
#include "viewers/video_player.h"

#include <QVideoSink>

namespace velaro::app {

// What a video page needs around it: the player, the clock of its timers,
// the folder its own copies go to, and the opener of "用其他应用打开".
struct VideoPageServices {
  Clock& clock;
  VideoPlayerFactory makePlayer;
  // The private temporary folder, under which "viewer_video" lives.
  std::function<QString()> tempFolder;
  media::ChatFileOpener* files = nullptr;
};

// What the video pages play with in the program: Qt Multimedia, copies
// under the application's private temporary folder.
VideoPageServices videoPageServices(Clock& clock, media::ChatFileOpener* files);

// One video page of a media viewer. It plays a decrypted video given as a
// file, or as bytes that it writes to a copy of its own (deleted with the
// page); it plays while it is the viewer's current page, asks the viewer to
// hide its bars 3 s after playing starts, seeks at most once per 100 ms
// while scrubbed, rewinds at the end, and when the video cannot be played
// offers it to another application. The viewer hands it bytes or a file,
// whether it is current and whether the bars show.
class ViewerVideoPage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by a media viewer")
  // "loading", "ready" or "failed".
  Q_PROPERTY(QString state READ state NOTIFY changed)
  Q_PROPERTY(bool playing READ playing NOTIFY changed)
  Q_PROPERTY(bool muted READ muted NOTIFY changed)
  // The slider: its position (the dragged one while scrubbing) and length, in ms.
  Q_PROPERTY(qint64 position READ position NOTIFY changed)
  Q_PROPERTY(qint64 length READ length NOTIFY changed)
  Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
  Q_PROPERTY(QString lengthText READ lengthText NOTIFY changed)
  Q_PROPERTY(qreal aspect READ aspect NOTIFY changed)
  Q_PROPERTY(bool canOpenElsewhere READ canOpenElsewhere NOTIFY changed)
  Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)

 public:
  static constexpr qint64 kHideAfterMs = 3000;
  static constexpr qint64 kSeekEveryMs = 100;

  ViewerVideoPage(VideoPageServices services, MediaInfo media, QObject* parent = nullptr);
  ~ViewerVideoPage() override;

  // The first of the two that arrives starts the loading; later ones are ignored.
  void setBytes(QByteArray bytes);
  void setFile(QString path);
  void setActive(bool active);
  void setControlsVisible(bool visible);
  // Without it the bars never hide by themselves.
  void setAutoHide(bool on) { autoHide_ = on; }

  QString state() const;
  bool playing() const { return player_ && ready_ && player_->playing(); }
  bool muted() const { return player_ && player_->volume() == 0; }
  qint64 position() const;
  qint64 length() const;
  QString positionText() const;
  QString lengthText() const;
  qreal aspect() const { return player_ && ready_ ? player_->aspect() : 0; }
  bool canOpenElsewhere() const { return failed_ && (!keptBytes_.isEmpty() || !file_.isEmpty()); }
  bool controlsVisible() const { return controlsVisible_; }
  bool isActive() const { return active_; }
  VideoPlayer* player() const { return player_.get(); }
  // The copy it wrote from bytes; empty when it plays a given file.
  const QString& ownCopy() const { return ownCopy_; }

  Q_INVOKABLE void togglePlay();
  Q_INVOKABLE void toggleMute();
  Q_INVOKABLE void dragStart(qint64 ms);
  Q_INVOKABLE void dragUpdate(qint64 ms);
  Q_INVOKABLE void dragEnd(qint64 ms);
  Q_INVOKABLE void openElsewhere();
  // A tap on the picture: the viewer toggles its bars.
  Q_INVOKABLE void tap() { emit tapped(); }
  Q_INVOKABLE void attach(QObject* videoSink);

  // Its extension: the name's when it is 1 to 5 letters or digits, else by
  // the MIME type ("mp4" when unknown).
  static QString extensionOf(const MediaInfo& media);
  // The folder of the copies, emptied at its first use in the process.
  static QString copyFolder(const QString& tempFolder);

 signals:
  void changed();
  void tapped();
  void hideChrome();
  // Playback reached the end and is rewinding.
  void ended();
  // The file the player plays, as soon as it is known.
  void fileKnown(const QString& path);

 private:
  QCoro::Task<void> load(QByteArray bytes);
  QCoro::Task<void> openPlayer(QString path);
  QCoro::Task<void> finishDrag(qint64 ms);
  QCoro::Task<void> rewind();
  QCoro::Task<void> openOutside();
  void play();
  void pause();
  void scheduleHide();
  void seekNow(qint64 ms);
  void flushSeek();
  void onPlayerChanged();
  void fail(const QString& reason);

  VideoPageServices services_;
  MediaInfo media_;
  std::unique_ptr<VideoPlayer> player_;
  QString ownCopy_;
  QString file_;
  QByteArray keptBytes_;
  bool started_ = false;
  bool ready_ = false;
  bool failed_ = false;
  bool active_ = false;
  bool controlsVisible_ = true;
  bool autoHide_ = false;
  std::optional<qint64> dragAt_;
  bool wasPlaying_ = false;
  std::optional<qint64> pendingSeek_;
  bool rewinding_ = false;
  QPointer<QVideoSink> sink_;
  Timer hideTimer_;
  Timer seekTimer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
