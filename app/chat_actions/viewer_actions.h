#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

#include "models/message.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// Opening a conversation's pictures and videos in a media viewer: the
// items, what the viewer may do with the one it shows, and the window that
// shows it.
namespace velaro::app {

// One item of the viewer: a picture or video message and who sent it.
struct ViewerEntry {
  models::Message message;
  QString sender;
};

// What the viewer may do with the message it shows. An empty callback hides
// its button.
struct ViewerActions {
  std::function<QCoro::Task<void>(models::Message)> forward;
  std::function<QCoro::Task<void>(models::Message)> reply;
  // at: where the viewer's delete button was, for the question it asks.
  std::function<QCoro::Task<void>(models::Message, QPointF at)> remove;
  // Adds the message to the favourites without a message of its own.
  std::function<QCoro::Task<void>(models::Message)> favorite;
  // None when it cannot tell.
  std::function<std::optional<bool>(const models::Message&)> isFavorited;
  std::function<QCoro::Task<void>(models::Message)> unfavorite;
  // A text sent as a reply to the message: the error text, none when it went.
  std::function<QCoro::Task<std::optional<QString>>(models::Message, QString)> sendReply;
  // Sets the reaction, or takes it back when it is the user's already.
  std::function<QCoro::Task<void>(models::Message, QString reaction)> react;
};

using MediaBytesOpener = std::function<QCoro::Task<QByteArray>(MediaInfo)>;
// A decrypted file in a folder of its own, which the viewer deletes.
using MediaFileOpener = std::function<QCoro::Task<QString>(MediaInfo)>;

struct MediaViewerRequest {
  QList<ViewerEntry> entries;  // never empty, in conversation order
  int initial = 0;             // the viewer clamps it
  ViewerActions actions;
  MediaBytesOpener open;
  MediaFileOpener openFile;  // videos play from such files
};

// The window's media viewer; completes when the user closed it.
class MediaViewerHost {
 public:
  virtual ~MediaViewerHost() = default;
  virtual QCoro::Task<void> showMediaViewer(MediaViewerRequest request) = 0;
};

// Opens the viewer on the entry of the message (the first one when it is
// not among them); nothing for no entries or no viewer. The attachments
// open through the state for the account, decrypted files too.
QCoro::Task<void> showMediaViewer(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                  QList<ViewerEntry> entries, QString messageId, ViewerActions actions);

// How the viewer's favourite button went: the text to show (none: nothing
// to say) and whether the message has just become a favourite (the star
// pops). Never throws.
struct FavoriteToggle {
  std::optional<QString> snack;
  bool popped = false;
};
QCoro::Task<FavoriteToggle> toggleViewerFavorite(ViewerActions actions, models::Message message);

// The viewer's delete question: "recall" (offered only when it may) or
// "delete" (on this device only); none when dismissed.
QCoro::Task<std::optional<QString>> chooseMediaDelete(UiHost& ui, QPointF at, bool canRecall);

}  // namespace velaro::app
