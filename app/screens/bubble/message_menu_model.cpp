#include "screens/bubble/message_menu_model.h"

namespace velaro::app {

MessageMenuModel::MessageMenuModel(QPointF at, MessageOptions options, QObject* parent)
    : DialogModel(parent), at_(at), options_(std::move(options)) {}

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
    list.append(QVariantMap{{QStringLiteral("label"), action.label},
                            {QStringLiteral("icon"), action.icon},
                            {QStringLiteral("destructive"), action.destructive}});
  }
  return list;
}

void MessageMenuModel::choose(int index) {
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
