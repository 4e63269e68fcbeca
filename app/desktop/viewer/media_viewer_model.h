#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <map>
#include <memory>

#include "chat_actions/viewer_actions.h"
#include "media/chat_file_saving.h"
#include "runtime/clock.h"
#include "screens/bubble/picture_cache.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"
#include "viewers/viewer_strip_list_model.h"
#include "viewers/viewer_video_page.h"

namespace velaro::app {

// One started opening of an item: its bytes or decrypted file, or why it
// failed. Shared by the viewer and the work that fills it, which may end
// after the viewer closed.
class ViewerLoad : public QObject {
  Q_OBJECT

 public:
  bool done = false;
  bool failed = false;
  QByteArray bytes;
  QString file;
  QString error;  // the display text of the failure
  bool orphaned = false;  // the viewer closed: a file that arrives is deleted

 signals:
  void finished();
};

// The desktop media viewer over a conversation's pictures and videos: one
// item at a time with its sender and time, stepping without wrap-around,
// zoom on pictures, and the header's actions on the shown message. Every
// started opening is kept while the viewer is open, so returning to an item
// shows it at once; a failed picture stays failed, a failed video file is
// asked for again when its item is shown again. Only the shown picture is
// decoded. Decrypted video files are deleted with their folders once the
// viewer is gone. Made by DesktopMediaViewers, owned by the UI host.
class MediaViewerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the media viewer")
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(int index READ index NOTIFY changed)
  Q_PROPERTY(QString messageId READ messageId NOTIFY changed)
  Q_PROPERTY(QString sender READ sender NOTIFY changed)
  // The time, and " · 2 / 5" when there are several items.
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY changed)
  Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
  Q_PROPERTY(bool canReply READ canReply CONSTANT)
  Q_PROPERTY(bool canFavorite READ canFavorite CONSTANT)
  Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
  Q_PROPERTY(bool canForward READ canForward NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
  // The buttons' tooltips by name.
  Q_PROPERTY(QVariantMap labels READ labels CONSTANT)
  // "loading", "failed", "picture" or "video".
  Q_PROPERTY(QString contentState READ contentState NOTIFY contentChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY contentChanged)
  // The embedded thumbnail shown while loading (a QImage; null for none).
  Q_PROPERTY(QVariant placeholder READ placeholder NOTIFY contentChanged)
  Q_PROPERTY(QVariant picture READ picture NOTIFY contentChanged)
  // The decrypted file a video plays from, and its page.
  Q_PROPERTY(QUrl video READ video NOTIFY contentChanged)
  Q_PROPERTY(ViewerVideoPage* videoPage READ videoPage NOTIFY contentChanged)
  Q_PROPERTY(qreal zoom READ zoom NOTIFY zoomChanged)
  Q_PROPERTY(qreal maxZoom READ maxZoom CONSTANT)
  Q_PROPERTY(ViewerStripListModel* strip READ strip CONSTANT)

 public:
  static constexpr qreal kMaxZoom = 5;
  // Pictures decode no wider than this: enough to zoom into a screenful.
  static constexpr int kPicturePixels = 4096;

  // video: what its video pages play with; none: videos show no page.
  MediaViewerModel(MediaViewerRequest request, UiHost& ui, Clock& clock, media::SaveTargetPicker pickSaveTarget,
                   std::optional<VideoPageServices> video = std::nullopt, QObject* parent = nullptr);
  ~MediaViewerModel() override;

  QString kind() const override { return QStringLiteral("media-viewer"); }
  int count() const { return static_cast<int>(request_.entries.size()); }
  int index() const { return index_; }
  const ViewerEntry& entry() const { return request_.entries[index_]; }
  QString messageId() const { return entry().message.id(); }
  QString sender() const { return entry().sender; }
  QString subtitle() const;
  bool hasPrevious() const { return index_ > 0; }
  bool hasNext() const { return index_ + 1 < count(); }
  bool canReply() const { return static_cast<bool>(request_.actions.reply); }
  bool canFavorite() const { return static_cast<bool>(request_.actions.favorite); }
  bool favorited() const;
  bool canForward() const { return entry().message.canForward(); }
  bool canSave() const { return canForward(); }
  bool canDelete() const { return static_cast<bool>(request_.actions.remove); }
  static QVariantMap labels();
  QString contentState() const;
  QString failure() const;
  QVariant placeholder() const;
  QVariant picture() const;
  QUrl video() const;
  ViewerVideoPage* videoPage() const { return videoPage_.get(); }
  qreal zoom() const { return zoom_; }
  qreal maxZoom() const { return kMaxZoom; }
  ViewerStripListModel* strip() { return &strip_; }

  // Moves by one item; nothing past either end.
  Q_INVOKABLE void go(int step);
  Q_INVOKABLE void select(int index);
  Q_INVOKABLE void close() { dismiss(); }
  // Closes the viewer, then the reply goes to the composer.
  Q_INVOKABLE void reply();
  // The forward picker opens above the viewer.
  Q_INVOKABLE void forward();
  Q_INVOKABLE void save();
  // Closes the viewer, then asks how to delete; (x, y) where the button was.
  Q_INVOKABLE void remove(qreal x, qreal y);
  Q_INVOKABLE void toggleFavorite();
  // Clamped to 1 .. maxZoom.
  Q_INVOKABLE void setZoom(qreal zoom);
  Q_INVOKABLE void zoomBy(qreal factor) { setZoom(zoom_ * factor); }

  // What the buttons run, for callers that wait for the outcome.
  QCoro::Task<void> saveCurrent();
  QCoro::Task<void> toggleFavoriteOfCurrent();

 signals:
  void changed();
  void contentChanged();
  void zoomChanged();
  // The item just became a favourite: the star pops.
  void favoritePopped();

 private:
  // Videos play from a decrypted file.
  bool asFile(const models::Message& message) const;
  std::shared_ptr<ViewerLoad> load(const models::Message& message);
  std::shared_ptr<ViewerLoad> loadFile(const models::Message& message);
  // The opening the shown item waits for, started when it is shown.
  void showCurrent();
  void onLoaded(const std::shared_ptr<ViewerLoad>& load);
  QCoro::Task<void> closeThen(std::function<QCoro::Task<void>(models::Message)> action);
  void snack(const QString& text);

  MediaViewerRequest request_;
  UiHost& ui_;
  Clock& clock_;
  media::SaveTargetPicker pickSaveTarget_;
  int index_ = 0;
  qreal zoom_ = 1;
  std::map<QString, std::shared_ptr<ViewerLoad>> bytes_;
  std::map<QString, std::shared_ptr<ViewerLoad>> files_;
  std::shared_ptr<ViewerLoad> shown_;
  QImage picture_;
  PictureCache pictures_{64LL * 1024 * 1024};
  ViewerStripListModel strip_;
  std::optional<VideoPageServices> videoServices_;
  std::unique_ptr<ViewerVideoPage> videoPage_;
};

}  // namespace velaro::app
