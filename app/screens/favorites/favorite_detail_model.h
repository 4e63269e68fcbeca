#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "chat_actions/viewer_actions.h"
#include "media/chat_file_saving.h"
#include "places/location_links.h"
#include "runtime/clock.h"
#include "screens/chat/pane_voice.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// What a favorite's page works with; all outlive the page.
struct FavoritePageServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
  Clipboard& clipboard;
  UrlLauncher& browser;
  media::SaveTargetPicker pickSaveTarget;
  MediaViewerHost* viewer = nullptr;  // none: pictures do not open
};

// The pane page of one favorite other than a note: its title by kind, where
// it came from, its content, and what fits the kind: copying and links for
// a text, the media viewer for pictures and videos, opening and saving a
// file, the map and copying for a location; forwarding and deleting.
class FavoriteDetailModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString kind READ kind CONSTANT)
  Q_PROPERTY(QString meta READ meta CONSTANT)
  // The phone's text page: the sender and the chat, without the date.
  Q_PROPERTY(QString source READ source CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(QStringList links READ links CONSTANT)
  Q_PROPERTY(bool forwardable READ forwardable CONSTANT)
  // Each: thumb (data URL or empty), width, height, video, duration.
  Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)
  Q_PROPERTY(QString fileName READ fileName CONSTANT)
  Q_PROPERTY(QString fileSize READ fileSize CONSTANT)
  Q_PROPERTY(QString voiceLength READ voiceLength CONSTANT)
  // The voice clip: "idle", "loading" or "playing".
  Q_PROPERTY(QString voiceState READ voiceState NOTIFY voiceChanged)
  Q_PROPERTY(bool hasPlace READ hasPlace CONSTANT)
  Q_PROPERTY(QString placeName READ placeName CONSTANT)
  Q_PROPERTY(QString placeAddress READ placeAddress CONSTANT)
  Q_PROPERTY(double latitude READ latitude CONSTANT)
  Q_PROPERTY(double longitude READ longitude CONSTANT)
  Q_PROPERTY(QStringList mapOpeners READ mapOpenerLabels CONSTANT)

 public:
  FavoriteDetailModel(FavoritePageServices services, AccountPtr account, models::FavItem item,
                      QList<MapOpener> openers, QObject* parent = nullptr);
  ~FavoriteDetailModel() override;

  QString title() const;
  QString kind() const;
  QString meta() const;
  QString source() const;
  QString text() const;
  QStringList links() const;
  bool forwardable() const { return !item_.isVoice(); }
  QVariantList tiles() const;
  QString fileName() const;
  QString fileSize() const;
  QString voiceLength() const;
  bool hasPlace() const { return item_.loc.has_value(); }
  QString placeName() const { return item_.loc ? item_.loc->name : QString(); }
  QString placeAddress() const { return item_.loc ? item_.loc->addr : QString(); }
  double latitude() const { return item_.loc ? item_.loc->lat : 0; }
  double longitude() const { return item_.loc ? item_.loc->lng : 0; }
  QStringList mapOpenerLabels() const;

  // A media tile's height for its width: the picture's proportions in a
  // wide tile (120 to 420 high), else a square.
  static double tileHeight(double width, std::int64_t pictureWidth, std::int64_t pictureHeight);
  // What "复制" copies of a place: its name and address, or its coordinates.
  static QString placeCopyText(const LocationInfo& place);

  QString voiceState() const;
  // What the voice clip plays on; without it, it does not play. It outlives
  // the model.
  void usePlayback(voice::VoicePlayback& playback);
  // The page's own voice, kept for its life.
  void keepVoice(std::unique_ptr<PaneVoice> voice);

  Q_INVOKABLE void toggleVoice();
  Q_INVOKABLE void forward();
  Q_INVOKABLE void remove();
  Q_INVOKABLE void copyText();
  Q_INVOKABLE void copyPlace();
  Q_INVOKABLE void openLink(int index);
  Q_INVOKABLE void openMedia(int index);
  Q_INVOKABLE void openWith(int index);
  Q_INVOKABLE void openFile();
  Q_INVOKABLE void saveFile();
  QCoro::Task<void> openFileNow();
  QCoro::Task<void> saveFileNow();
  QCoro::Task<void> openMediaNow(int index);

 signals:
  void textsChanged();
  void voiceChanged();

 private:
  void copy(const QString& text);
  QCoro::Task<QString> decryptedCopy();
  void showOpenFailure(const std::exception_ptr& failure);

  FavoritePageServices services_;
  AccountPtr account_;
  models::FavItem item_;
  QList<MapOpener> openers_;
  std::unique_ptr<PaneVoice> ownVoice_;
  voice::VoicePlayback* playback_ = nullptr;
};

}  // namespace velaro::app
