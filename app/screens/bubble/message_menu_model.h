#pragma once

#include <QPointF>
#include <QVariantList>
#include <QVariantMap>

#include "chat_actions/message_options.h"
#include "runtime/clock.h"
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
  // Each a map of "id", "label", "icon" and "destructive".
  Q_PROPERTY(QVariantList entries READ entries NOTIFY textsChanged)
  // How far the phone's bar has faded in, 0 to 1.
  Q_PROPERTY(qreal shown READ shown NOTIFY shownChanged)

 public:
  static constexpr qint64 kFadeMs = 120;
  // Window changes this soon after opening are those of its own coming.
  static constexpr qint64 kSteadyAfterMs = 400;

  MessageMenuModel(QPointF at, MessageOptions options, QObject* parent);

  // The phone's bar on the clock: it fades in from now, and a change of the
  // window (its size, the keyboard) later than 400 ms from now closes it
  // with nothing. Without it the menu is shown whole and stays.
  void openOn(Clock& clock);
  qreal shown() const { return shown_; }
  Q_INVOKABLE void windowChanged();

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

 signals:
  void shownChanged();

 private:
  void fade();

  QPointF at_;
  MessageOptions options_;
  Clock* clock_ = nullptr;
  qint64 openedAtMs_ = 0;
  qreal shown_ = 1;
  Timer fading_;
};

}  // namespace velaro::app
