#pragma once

#include <qcoro/qcorotask.h>

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "chat_actions/album_pages.h"
#include "chat_actions/media_saving.h"
#include "chat_actions/viewer_actions.h"
#include "media/video_thumb_cache.h"
#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The items of an album page, one row per message: its picture once loaded
// (else its thumbnail), its aspect, time and a video's length.
class AlbumItemListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { IdRole = Qt::UserRole + 1, KindRole, AspectRole, PictureRole, ExpiredRole, TimeRole, DurationRole, WorkingRole };

  struct Item {
    QString id;
    QString kind;
    qreal aspect = 4.0 / 3.0;
    QImage picture;
    bool expired = false;
    QString time;
    QString duration;
    bool working = false;
  };

  explicit AlbumItemListModel(QList<Item> items, QObject* parent = nullptr)
      : QAbstractListModel(parent), items_(std::move(items)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const Item& item(int row) const { return items_[row]; }
  void set(int row, Item item);

 private:
  QList<Item> items_;
};

// A full page of one album: every item at full width, scrolled to the one
// tapped, with the sender and a count above and a menu to forward, save or
// delete the whole album. Pictures load as their items are made, the last
// eight kept for items that scroll back in.
class AlbumPageModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the album pages")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
  Q_PROPERTY(int initial READ initial CONSTANT)
  // Each: "id" (forward, save or delete), "label" and "destructive".
  Q_PROPERTY(QVariantList menu READ menu NOTIFY textsChanged)
  Q_PROPERTY(AlbumItemListModel* items READ items CONSTANT)

 public:
  static constexpr int kGap = 6;
  static constexpr int kCachedPictures = 8;

  struct Services {
    UiHost& ui;
    media::MediaSaver* gallery = nullptr;
    TempFolder temp;
    QPointer<VideoThumbCache> thumbs;
    qreal pixelRatio = 1;
  };

  AlbumPageModel(AlbumPageRequest request, Services services, QObject* parent = nullptr);
  ~AlbumPageModel() override;

  QString kind() const override { return QStringLiteral("album-page"); }
  QString title() const;
  QString subtitle() const;
  int initial() const { return initial_; }
  QVariantList menu() const;
  AlbumItemListModel* items() { return &items_; }
  AlbumItemListModel& itemList() { return items_; }
  // Decoded pictures kept for the page, least recently used first.
  const QStringList& cachedPictures() const { return cacheOrder_; }

  // The first scroll offset: the items above the initial one, within the list.
  Q_INVOKABLE qreal initialOffset(qreal width, qreal viewport) const;
  static qreal initialOffset(const QList<qreal>& aspects, int initial, qreal width, qreal viewport);
  // An item was made: its picture loads (once).
  Q_INVOKABLE void showItem(int index);
  Q_INVOKABLE void openItem(int index);
  Q_INVOKABLE void choose(const QString& id);
  Q_INVOKABLE void back() { dismiss(); }

  QCoro::Task<void> saveAll();
  QCoro::Task<void> removeAll();

 signals:
  void snackShown(const QString& text);

 private:
  QCoro::Task<void> load(int index);
  void remember(const QString& url, const QImage& picture);
  void refreshVideo(int index);

  AlbumPageRequest request_;
  Services services_;
  int initial_ = 0;
  AlbumItemListModel items_;
  QHash<QString, QImage> cache_;
  QStringList cacheOrder_;
  QSet<int> started_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
