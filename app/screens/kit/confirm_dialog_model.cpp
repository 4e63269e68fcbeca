/*
 * Translates the cancel label on each read, so a binding refreshed by textsChanged gets the
 * language now in force.
 */
#include "screens/kit/confirm_dialog_model.h"

#include "l10n/localisation.h"

namespace velaro::app {

ConfirmDialogModel::ConfirmDialogModel(ConfirmRequest request, QObject* parent)
    : DialogModel(parent), request_(std::move(request)) {}

QString ConfirmDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

}  // namespace velaro::app

#include "moc_confirm_dialog_model.cpp"
