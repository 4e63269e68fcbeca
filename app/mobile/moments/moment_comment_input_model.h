#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <optional>

#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The mobile comment sheet under a moment: a new comment or the answer to
// one, its counter from 450 characters, and one send at a time. A failed
// send keeps the text and shows why above the field until the text changes;
// a sent one closes the sheet, and so does the moment going away.
class MomentCommentInputModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(QString counter READ counter NOTIFY changed)
  Q_PROPERTY(bool counterFull READ counterFull NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)

 public:
  struct Target {
    models::Moment moment;
    // On an own moment: the viewer whose thread the comment joins.
    std::optional<QString> peer;
    std::optional<models::MomentComment> replyTo;
  };

  MomentCommentInputModel(AppState& state, AccountPtr account, Target target, QObject* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QString hint() const;
  QString error() const { return error_; }
  QString counter() const;
  bool counterFull() const;
  bool canSend() const { return !sending_ && !closing_ && !text_.trimmed().isEmpty(); }

  Q_INVOKABLE void send();

 signals:
  void changed();
  // The sheet should close.
  void finished();

 private:
  QCoro::Task<void> sending();
  void closeWhenGone();

  AppState& state_;
  AccountPtr account_;
  Target target_;
  QString text_;
  QString error_;
  QString failedText_;
  bool sending_ = false;
  bool closing_ = false;
  StateSubscription subscription_;
};

}  // namespace velaro::app
