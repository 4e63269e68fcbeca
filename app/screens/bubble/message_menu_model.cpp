/*
 * Holds the options of one message menu and turns a pick into the dialog's result: an action's id
 * or a reaction key through finish(), or dismiss() for a pick that is not on offer. The menu
 * starts fully shown and needs no clock. After openOn() a repeating timer drives the fade and
 * windowChanged() may dismiss the menu, both measuring from the same opening time.
 */
#include "screens/bubble/message_menu_model.h"

#include <algorithm>

#include "screens/bubble/action_bar_layout.h"

namespace velaro::app {

MessageMenuModel::MessageMenuModel(QPointF at, MessageOptions options, QObject* parent)
    : DialogModel(parent), at_(at), options_(std::move(options)) {}

void MessageMenuModel::openOn(Clock& clock) {
  // Kept as a pointer, so the clock must outlive its use here; while it is null, windowChanged()
  // does nothing.
  clock_ = &clock;
  openedAtMs_ = clock.nowMs();
  shown_ = 0;
  emit shownChanged();
  // About a frame apart.
  fading_ = clock.startRepeating(16, [this] { fade(); });
}

void MessageMenuModel::fade() {
  const qint64 elapsed = clock_->nowMs() - openedAtMs_;
  // Computed from elapsed time, not from a count of ticks, so a late tick catches up: 48 ms gives
  // 48 / 120 = 0.4, and 130 ms is clamped to 1.
  shown_ = std::clamp(static_cast<qreal>(elapsed) / kFadeMs, 0.0, 1.0);
  emit shownChanged();
  if (shown_ >= 1) fading_.cancel();
}

void MessageMenuModel::windowChanged() {
  if (clock_ && clock_->nowMs() - openedAtMs_ > kSteadyAfterMs) dismiss();
}

QVariantList MessageMenuModel::reactions() const {
  QVariantList list;
  for (const QString& reaction : options_.reactions) {
    list.append(QVariantMap{{QStringLiteral("value"), reaction},
                            {QStringLiteral("mine"), options_.mine.contains(reaction)},
                            {QStringLiteral("word"), isTextReaction(reaction)}});
  }
  return list;
}

QVariantList MessageMenuModel::entries() const {
  QVariantList list;
  for (const MessageAction& action : options_.actions) {
    list.append(QVariantMap{{QStringLiteral("id"), action.id},
                            {QStringLiteral("label"), action.label},
                            {QStringLiteral("icon"), action.icon},
                            {QStringLiteral("destructive"), action.destructive}});
  }
  return list;
}

QVariantMap MessageMenuModel::barLayout(qreal windowWidth, qreal windowHeight) const {
  // Without an anchor rectangle the bar is laid out around an empty one at the menu's point.
  const QRectF anchor = options_.anchor.isNull() ? QRectF(at_, QSizeF()) : options_.anchor;
  const ActionBarLayout layout =
      actionBarLayout(anchor, static_cast<int>(options_.actions.size()), static_cast<int>(options_.reactions.size()),
                      QSizeF(windowWidth, windowHeight));
  return {{QStringLiteral("columns"), layout.columns},         {QStringLiteral("rows"), layout.rows},
          {QStringLiteral("width"), layout.width},             {QStringLiteral("height"), layout.height},
          {QStringLiteral("actionsHeight"), layout.actionsHeight},
          {QStringLiteral("reactionWidth"), layout.reactionWidth}, {QStringLiteral("left"), layout.left},
          {QStringLiteral("top"), layout.top}};
}

void MessageMenuModel::choose(int index) {
  // The index counts in the order of entries(), which lists the actions unfiltered; the two must
  // stay aligned.
  if (index < 0 || index >= options_.actions.size()) {
    dismiss();
    return;
  }
  finish(options_.actions[index].id);
}

void MessageMenuModel::react(const QString& reaction) {
  if (!options_.reactions.contains(reaction)) {
    dismiss();
    return;
  }
  finish(reactKey(reaction));
}

}  // namespace velaro::app

#include "moc_message_menu_model.cpp"
