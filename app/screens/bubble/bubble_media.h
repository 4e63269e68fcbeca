#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "media/chat_file_opener.h"
#include "media/chat_file_saving.h"
#include "media/in_app_viewers.h"
#include "media/video_thumb_cache.h"
#include "screens/bubble/picture_cache.h"
#include "voice/voice_playback.h"

namespace velaro::app {

class UiHost;

// How the bubbles of one list reach the attachments of its account. Every
// part may be missing: a bubble then shows what it has and loads nothing.
struct MediaAccess {
  std::function<QCoro::Task<QByteArray>(MediaInfo)> open;
  // A decrypted file in a folder of its own, which the caller deletes.
  std::function<QCoro::Task<QString>(MediaInfo)> openFile;
  // What the auto-download rules let load by itself: an image's bytes, or none.
  std::function<QCoro::Task<std::optional<QByteArray>>(MediaInfo)> autoOpen;
  // Weak: a bubble drawn while the state shuts down finds it gone.
  QPointer<VideoThumbCache> videoThumbs;
  media::ChatFileOpener* files = nullptr;
  // Snacks and the questions before a risky file is opened; none: risky
  // files stay closed.
  UiHost* ui = nullptr;
  media::SaveTargetPicker pickSaveTarget;
  // A PDF or text file the system cannot open shows here; none: it is
  // offered for saving like any other.
  media::InAppFileViewers* fileViewers = nullptr;
  std::shared_ptr<PictureCache> pictures = std::make_shared<PictureCache>();
  // Physical pixels per logical one: pictures decode at the size they show.
  qreal pixelRatio = 1;
};

// The attachment of one bubble (or one album tile): whether its picture or
// file is loaded, what a tap on it does, and its voice clip's flags. The
// decoded picture lives in the list's picture cache, so a bubble holds no
// bytes of its own.
class BubbleMedia : public QObject {
  Q_OBJECT
 public:
  enum class State { idle, loading, shown, failed, expired };

  // access: never null. width: the logical width the picture is drawn at.
  BubbleMedia(std::shared_ptr<const MediaAccess> access, MediaInfo media, int width,
              QObject* parent = nullptr);
  ~BubbleMedia() override;

  const MediaInfo& info() const { return media_; }
  const std::shared_ptr<const MediaAccess>& access() const { return access_; }
  // A new description of the same bubble's media: a new url starts over.
  void setInfo(MediaInfo media, int width);

  State state() const;
  static QString stateName(State state);
  // The full picture once loaded, else the video's frame or the embedded
  // thumbnail; null when there is none.
  QImage picture() const;
  // An image has something to draw: its bytes are loaded, or it carries a
  // thumbnail that decodes.
  bool hasPicture() const;
  // The video's duration, from the message or its probed frame; 0 unknown.
  qint64 durationMs() const;
  // A frame for the video is being made.
  bool working() const;
  bool voiceFailed() const { return failed_; }

  // The bubble came on screen: what may load by itself loads.
  void shown();
  // A tap on a picture or a file: an image loads and shows (once shown, it
  // opens full screen), a file or video opens in the system's application.
  // Burning content only ever shows in its bubble: a tap loads its picture
  // there, and nothing else.
  void tap();
  // The attachment of an opened burn-after-reading message: it goes to no
  // other viewer or program, and its picture leaves the list's cache with it.
  void setBurning(bool burning) { burning_ = burning; }
  // Plays or pauses the clip; a clip the player cannot play goes to another
  // application once the user agrees.
  void toggleVoice(voice::VoicePlayback& playback, voice::VoicePlayback::Load load);

 signals:
  void changed();

 private:
  QString pictureKey() const { return media_.url; }
  bool isPicture() const;
  // Drops the decoded picture and thumbnail from the list's cache.
  void forgetPictures() const;
  void setState(State state);
  void snack(const QString& text) const;
  media::ConfirmOpen confirm() const;
  QCoro::Task<void> autoLoad();
  QCoro::Task<void> loadPicture(bool byTap);
  QCoro::Task<void> openFile();
  QCoro::Task<void> showPicture();
  QCoro::Task<void> play(voice::VoicePlayback* playback, voice::VoicePlayback::Load load);
  QCoro::Task<void> handOn(media::OpenFallback fallback, QString path, QByteArray bytes);
  void fail(const std::exception_ptr& failure, bool byTap);
  QImage decoded(const QString& key, const QByteArray& bytes) const;

  std::shared_ptr<const MediaAccess> access_;
  MediaInfo media_;
  int width_;
  State state_ = State::idle;
  bool autoStarted_ = false;
  bool burning_ = false;
  bool failed_ = false;
  mutable std::optional<bool> thumbDecodes_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
