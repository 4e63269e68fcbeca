#pragma once

#include <QVariantMap>

#include "models/requests.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// A received friend request: who, when, how long it still holds and the
// greeting. Closes with "accept" or "decline"; "稍后" closes with none. The
// phone's page also closes with "report" or "block" (declined and blocked),
// and "关闭" closes it with none.
class RequestDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the card dialogs")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QVariantMap avatar READ avatar CONSTANT)
  Q_PROPERTY(QString line READ line CONSTANT)
  Q_PROPERTY(QString greetingLabel READ greetingLabel NOTIFY textsChanged)
  // Empty: no greeting block.
  Q_PROPERTY(QString greeting READ greeting CONSTANT)
  Q_PROPERTY(QString laterLabel READ laterLabel NOTIFY textsChanged)
  Q_PROPERTY(QString declineLabel READ declineLabel NOTIFY textsChanged)
  Q_PROPERTY(QString acceptLabel READ acceptLabel NOTIFY textsChanged)
  Q_PROPERTY(QString reportLabel READ reportLabel NOTIFY textsChanged)
  Q_PROPERTY(QString blockLabel READ blockLabel NOTIFY textsChanged)
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY textsChanged)

 public:
  RequestDialogModel(const models::FriendRequest& request, models::Time now, QObject* parent);

  QString kind() const override { return QStringLiteral("friend-request"); }
  QString title() const { return title_; }
  QVariantMap avatar() const;
  QString line() const { return line_; }
  static QString greetingLabel();
  QString greeting() const { return greeting_; }
  static QString laterLabel();
  static QString declineLabel();
  static QString acceptLabel();
  static QString reportLabel();
  static QString blockLabel();
  static QString closeLabel();

  Q_INVOKABLE void later() { dismiss(); }
  Q_INVOKABLE void decline() { finish(QStringLiteral("decline")); }
  Q_INVOKABLE void accept() { finish(QStringLiteral("accept")); }
  Q_INVOKABLE void report() { finish(QStringLiteral("report")); }
  Q_INVOKABLE void block() { finish(QStringLiteral("block")); }

 private:
  QString sid_;
  QString title_;
  QString line_;
  QString greeting_;
};

}  // namespace velaro::app
