#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "chat_actions/chat_sheets.h"
#include "screens/composer/sticker_list_model.h"
#include "screens/kit/dialog_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The management of my stickers: the list in its order, each row with its
// picture, its kind, a delete button (asked first) and a drag handle to
// move it; the add button runs the composer's add flow with this dialog as
// the asking view. The list lives in the sticker service and follows the
// state. Closes with no result.
class StickerManageDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString addTip READ addTip NOTIFY textsChanged)
  Q_PROPERTY(QString deleteTip READ deleteTip NOTIFY textsChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
  Q_PROPERTY(StickerListModel* rows READ rows CONSTANT)

 public:
  StickerManageDialogModel(AppState& state, UiHost& ui, AccountPtr account, ChatSheets::StickerAdd add,
                           QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("sticker-manage"); }
  // "我的表情 n/300".
  QString title() const;
  bool canAdd() const;
  bool empty() const { return rows_.count() == 0; }
  QString addTip() const;
  QString deleteTip() const;
  QString hint() const;
  StickerListModel* rows() { return &rows_; }

  Q_INVOKABLE void add();
  // A row dropped at another place.
  Q_INVOKABLE void move(int from, int to);
  // Asks first.
  Q_INVOKABLE void remove(const QString& stickerId);
  QCoro::Task<void> moveNow(int from, int to);
  QCoro::Task<void> removeNow(QString stickerId);

 signals:
  void changed();

 private:
  // Runs a change of the list; a failure shows as "操作失败：…".
  QCoro::Task<void> change(std::function<QCoro::Task<void>()> operation);

  AppState& state_;
  UiHost& ui_;
  AccountPtr account_;
  ChatSheets::StickerAdd add_;
  StickerListModel rows_;
  StateSubscription subscription_;  // last: goes first
};

}  // namespace velaro::app
