#pragma once

#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include "chat_actions/message_options.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The desktop menu of a message that takes reactions: a row of reaction
// chips above the entries. It closes with an entry's id or "react:" and the
// reaction.
class MessageMenuModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the message menu")
  Q_PROPERTY(qreal x READ x CONSTANT)
  Q_PROPERTY(qreal y READ y CONSTANT)
  // Each a map of "value" and "mine".
  Q_PROPERTY(QVariantList reactions READ reactions CONSTANT)
  // Each a map of "label", "icon" and "destructive".
  Q_PROPERTY(QVariantList entries READ entries NOTIFY textsChanged)

 public:
  MessageMenuModel(QPointF at, MessageOptions options, QObject* parent);

  QString kind() const override { return QStringLiteral("messageMenu"); }
  qreal x() const { return at_.x(); }
  qreal y() const { return at_.y(); }
  QVariantList reactions() const;
  QVariantList entries() const;

  // The phone's floating bar in a window of that size: columns, rows,
  // width, height, actionsHeight, reactionWidth, left and top.
  Q_INVOKABLE QVariantMap barLayout(qreal windowWidth, qreal windowHeight) const;

  // An index outside the entries counts as no choice.
  Q_INVOKABLE void choose(int index);
  // A value that the menu does not offer counts as no choice.
  Q_INVOKABLE void react(const QString& reaction);

 private:
  QPointF at_;
  MessageOptions options_;
};

}  // namespace velaro::app
