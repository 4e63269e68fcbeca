#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>
#include <functional>

#include "screens/composer/sticker_list_model.h"
#include "ui/ui_host.h"

// The sticker page of the emoji panel: an add cell, then my stickers. A tap
// sends a sticker; in multi-select mode taps pick up to nine, which go one
// after another in pick order. The page edits nothing itself: reading,
// sending, adding and managing are the owner's.
namespace velaro::app {

struct StickerPanel {
  StickerListModel::Items items;       // my stickers in display order
  StickerListModel::Loader loadBytes;  // none when the picture cannot be read
  std::function<QCoro::Task<void>(models::StickerItem item)> onSend;
  std::function<void()> onAdd;
  std::function<void()> onManage;
};

class StickerPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(StickerListModel* rows READ rows CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
  Q_PROPERTY(bool selecting READ selecting NOTIFY changed)
  Q_PROPERTY(bool sending READ sending NOTIFY changed)
  Q_PROPERTY(QString selectLabel READ selectLabel NOTIFY textsChanged)
  Q_PROPERTY(QString manageLabel READ manageLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)

 public:
  static constexpr int kMaxPicked = 9;

  StickerPageModel(StickerPanel panel, UiHost& ui, QObject* parent = nullptr);

  StickerListModel* rows() { return &rows_; }
  // "已选 n" while selecting, else "我的表情 n/300".
  QString title() const;
  bool empty() const { return rows_.count() == 0; }
  QString hint() const;
  bool selecting() const { return selecting_; }
  bool sending() const { return sending_; }
  const QStringList& picked() const { return picked_; }
  QString selectLabel() const;
  QString manageLabel() const;
  QString cancelLabel() const;
  // "发送", and "发送 (n)" once something is picked.
  QString sendLabel() const;
  bool canSend() const { return !picked_.isEmpty() && !sending_; }
  bool canCancel() const { return !sending_; }

  // Reads the list again, drops picks of stickers gone and leaves
  // multi-select mode when no sticker is left.
  Q_INVOKABLE void refresh();
  // A sticker cell: sends it (not awaited), or picks it while selecting.
  Q_INVOKABLE void tap(const QString& stickerId);
  // The add cell; does nothing while selecting.
  Q_INVOKABLE void add();
  Q_INVOKABLE void manage();
  Q_INVOKABLE void startSelecting();
  Q_INVOKABLE void cancelSelecting();
  Q_INVOKABLE void sendPicked();
  // The picked stickers that still exist, one after another in pick order.
  QCoro::Task<void> sendPickedNow();
  // The page went away: out of multi-select mode, and a send under way
  // sends nothing more.
  void reset();

 signals:
  void changed();
  void textsChanged();

 private:
  void toggle(const QString& stickerId);
  void setPicked(QStringList picked);
  void leaveSelecting();

  StickerPanel panel_;
  UiHost& ui_;
  StickerListModel rows_;
  bool selecting_ = false;
  bool sending_ = false;
  int sendRun_ = 0;  // a send run that no longer matches stops
  QStringList picked_;
};

}  // namespace velaro::app
