/*
 * Serves a finished CardPage to the card dialog and closes it with "action" when the button is
 * used.
 */
#include "screens/cards/card_dialog_model.h"

#include "chat/avatar_map.h"
#include "l10n/localisation.h"

namespace velaro::app {

CardDialogModel::CardDialogModel(CardPage page, QObject* parent) : DialogModel(parent), page_(std::move(page)) {}

QString CardDialogModel::title() { return t(QStringLiteral("名片")); }

QString CardDialogModel::closeLabel() { return t(QStringLiteral("关闭")); }

QVariantMap CardDialogModel::avatar() const { return avatarMap(page_.avatar); }

void CardDialogModel::runAction() {
  // A page can carry a label without an action, as for an expired card, so the button may show and
  // still must not close the dialog.
  if (actionEnabled()) finish(QStringLiteral("action"));
}

}  // namespace velaro::app

#include "moc_card_dialog_model.cpp"
