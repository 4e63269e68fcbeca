#pragma once

#include <qcoro/qcorotask.h>

#include <QAbstractListModel>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "chat_actions/media_saving.h"
#include "chat_actions/viewer_actions.h"
#include "runtime/clock.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"
#include "viewers/viewer_strip_list_model.h"
#include "viewers/viewer_video_page.h"

namespace velaro::app {

// The pages of the mobile viewer, one row per item: what is loaded for it
// and whether its load failed.
class ViewerPageListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    KindRole,     // "image", "video" or "" (nothing to show)
    StateRole,    // "loading", "ready", "failed" or "expired"
    FailureRole,  // the error label's text
    PictureRole,  // the decoded picture (a QImage), else the thumbnail
    AspectRole,   // width over height of the media; 0 unknown
    VideoRole,    // the page's ViewerVideoPage while it is loaded, else null
  };

  struct Page {
    QString id;
    QString kind;
    QString state = QStringLiteral("loading");
    QString failure;
    QImage picture;
    qreal aspect = 0;
    QObject* video = nullptr;
  };

  explicit ViewerPageListModel(QList<Page> pages, QObject* parent = nullptr)
      : QAbstractListModel(parent), pages_(std::move(pages)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const Page& page(int row) const { return pages_[row]; }
  void set(int row, Page page);

 private:
  QList<Page> pages_;
};

// The phone's full-screen viewer of a conversation's pictures and videos:
// pages side by side with the sender and time above, the caption, the reply
// pill, quick reactions, the thumbnail strip and the actions below; a tap
// shows or hides the bars, a vertical drag dismisses. Only the current page
// and its two neighbours hold their decrypted bytes or files; a page that
// failed is tried again when it comes back into that window, except an
// expired one. Its own messages float above its bottom bar for 2 s; a reply
// that fails to go is told on the screen under it, the viewer being closed.
class MobileMediaViewerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the media viewer")
  Q_PROPERTY(int count READ count CONSTANT)
  Q_PROPERTY(int index READ index NOTIFY changed)
  // The current page's message.
  Q_PROPERTY(QString messageId READ messageId NOTIFY changed)
  Q_PROPERTY(QString sender READ sender NOTIFY changed)
  Q_PROPERTY(QString time READ time NOTIFY changed)
  Q_PROPERTY(ViewerPageListModel* pages READ pages CONSTANT)
  Q_PROPERTY(ViewerStripListModel* strip READ strip CONSTANT)
  Q_PROPERTY(bool barsVisible READ barsVisible NOTIFY changed)
  Q_PROPERTY(bool zoomed READ zoomed NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(bool captionExpanded READ captionExpanded NOTIFY changed)
  Q_PROPERTY(bool replyPill READ replyPill NOTIFY changed)
  Q_PROPERTY(QStringList quickReactions READ quickReactions NOTIFY changed)
  Q_PROPERTY(QStringList pickerReactions READ pickerReactions CONSTANT)
  Q_PROPERTY(bool composing READ composing NOTIFY changed)
  Q_PROPERTY(QString replyText READ replyText WRITE setReplyText NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  // The action row: which buttons show, and whether save is ready.
  Q_PROPERTY(bool showSave READ showSave NOTIFY changed)
  Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
  Q_PROPERTY(bool showForward READ showForward NOTIFY changed)
  Q_PROPERTY(bool showFavorite READ showFavorite NOTIFY changed)
  Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
  Q_PROPERTY(bool showReply READ showReply NOTIFY changed)
  Q_PROPERTY(bool showDelete READ showDelete NOTIFY changed)
  Q_PROPERTY(QString burst READ burst NOTIFY burstChanged)
  Q_PROPERTY(int burstCount READ burstCount NOTIFY burstChanged)
  Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)

 public:
  static constexpr qint64 kBurstMs = 800;
  static constexpr qint64 kSnackMs = 2000;
  // Every strip item but the current one takes this many pixels.
  static constexpr int kStripSlot = 35;

  struct Services {
    UiHost& ui;
    Clock& clock;
    // The gallery "保存" writes to; none: no save button.
    media::MediaSaver* gallery = nullptr;
    TempFolder temp;
    std::optional<VideoPageServices> video;
  };

  MobileMediaViewerModel(MediaViewerRequest request, Services services, QObject* parent = nullptr);
  ~MobileMediaViewerModel() override;

  QString kind() const override { return QStringLiteral("mobile-media-viewer"); }
  int count() const { return static_cast<int>(request_.entries.size()); }
  int index() const { return page_; }
  const models::Message& message() const { return request_.entries[page_].message; }
  QString messageId() const { return message().id(); }
  QString sender() const;
  QString time() const;
  ViewerPageListModel* pages() { return &pages_; }
  ViewerPageListModel& pageList() { return pages_; }
  ViewerStripListModel* strip() { return &strip_; }
  bool barsVisible() const { return (barsShown_ && !dragging_) || composing_; }
  bool barsShown() const { return barsShown_; }
  bool zoomed() const { return zoomed_; }
  QString caption() const;
  bool captionExpanded() const { return captionExpanded_; }
  bool replyPill() const;
  QStringList quickReactions() const;
  static QStringList pickerReactions();
  bool composing() const { return composing_; }
  QString replyText() const { return replyText_; }
  void setReplyText(const QString& text);
  bool canSend() const { return !replyText_.trimmed().isEmpty(); }
  bool showSave() const { return message().canForward() && services_.gallery; }
  bool saveEnabled() const;
  bool showForward() const { return request_.actions.forward && message().canForward(); }
  bool showFavorite() const { return request_.actions.favorite && message().canForward(); }
  bool favorited() const;
  bool showReply() const { return request_.actions.reply && !request_.actions.sendReply; }
  bool showDelete() const { return static_cast<bool>(request_.actions.remove); }
  QString burst() const { return burst_; }
  int burstCount() const { return burstCount_; }
  QString snackText() const { return snackText_; }
  // The video page of a page inside the load window; none otherwise.
  ViewerVideoPage* videoPage(int index) const;

  // The pager settled on another page.
  Q_INVOKABLE void setPage(int index);
  // The arrow keys: one page on, nothing past either end.
  Q_INVOKABLE void go(int step) { setPage(page_ + step); }
  Q_INVOKABLE void close();
  Q_INVOKABLE void toggleBars();
  Q_INVOKABLE void setZoomed(int index, bool zoomed);
  Q_INVOKABLE void setDragging(bool dragging);
  Q_INVOKABLE void toggleCaption() { captionExpanded_ = !captionExpanded_; emit changed(); }
  Q_INVOKABLE void retry(int index);
  Q_INVOKABLE void startComposing();
  Q_INVOKABLE void stopComposing();
  Q_INVOKABLE void sendReply();
  Q_INVOKABLE void react(const QString& reaction);
  Q_INVOKABLE void save();
  Q_INVOKABLE void forward();
  Q_INVOKABLE void toggleFavorite();
  Q_INVOKABLE void reply();
  // (x, y): where the delete button is, for the question that follows.
  Q_INVOKABLE void remove(qreal x, qreal y);

  // Whether a released dismiss drag closes the viewer: beyond 120 px unless
  // flung back faster than 800 px/s, or flung outwards faster than that.
  Q_INVOKABLE static bool dismissCloses(qreal offset, qreal velocity);
  // How the page shrinks and the background fades while dragged.
  Q_INVOKABLE static qreal dragScale(qreal offset, qreal height);
  Q_INVOKABLE static qreal dragOpacity(qreal offset, qreal height);
  // Where the strip scrolls to for a page.
  Q_INVOKABLE static qreal stripOffset(int index, qreal maxOffset);

  QCoro::Task<void> saveCurrent();
  QCoro::Task<void> toggleFavoriteOfCurrent();
  QCoro::Task<void> reactOnCurrent(QString reaction);
  QCoro::Task<void> sendReplyNow();

 signals:
  void changed();
  void burstChanged();
  void snackChanged();
  // The current message just became a favourite: the star pops.
  void favoritePopped();

 private:
  struct Loaded {
    QByteArray bytes;
    QString file;
    std::optional<QString> error;
    bool expired = false;
    bool loading = false;
    std::unique_ptr<ViewerVideoPage> video;
  };

  void loadAround();
  void drop(int index);
  QCoro::Task<void> load(int index);
  bool inWindow(int index) const { return index >= page_ - 1 && index <= page_ + 1; }
  void showPage(int index);
  void ensureVideo(int index);
  void snack(const QString& text);
  QCoro::Task<void> closeThen(std::function<QCoro::Task<void>(models::Message)> action);

  MediaViewerRequest request_;
  Services services_;
  int page_ = 0;
  std::map<int, Loaded> loaded_;
  bool barsShown_ = true;
  bool dragging_ = false;
  bool zoomed_ = false;
  bool captionExpanded_ = false;
  bool composing_ = false;
  bool closing_ = false;
  QString replyText_;
  QString burst_;
  int burstCount_ = 0;
  Timer burstTimer_;
  QString snackText_;
  Timer snackTimer_;
  ViewerPageListModel pages_;
  ViewerStripListModel strip_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
