/*
 * Offers a few options in a dialog and hands back the key of the one chosen. chooseOption shows
 * the model through the host and waits; choose ends that wait by finishing with the key.
 */
#include "screens/pickers/option_sheet_model.h"

#include <QVariantMap>

namespace velaro::app {

OptionSheetModel::OptionSheetModel(QList<SheetOption> options, QObject* parent)
    : DialogModel(parent), options_(std::move(options)) {}

QVariantList OptionSheetModel::options() const {
  QVariantList rows;
  for (const SheetOption& option : options_) {
    rows.append(QVariantMap{{QStringLiteral("key"), option.key},
                            {QStringLiteral("icon"), option.icon},
                            {QStringLiteral("label"), option.label}});
  }
  return rows;
}

void OptionSheetModel::choose(const QString& key) {
  // A key that no option holds leaves the dialog open. The return stops at the first match, so
  // duplicate keys finish once.
  for (const SheetOption& option : options_) {
    if (option.key == key) {
      finish(key);
      return;
    }
  }
}

QCoro::Task<std::optional<QString>> chooseOption(WindowUiHost& ui, QList<SheetOption> options, bool sheet) {
  auto* model = new OptionSheetModel(std::move(options), &ui);
  if (sheet) model->showAsSheet();
  const std::optional<QVariant> chosen = co_await ui.show(model);
  if (!chosen) co_return std::nullopt;
  co_return chosen->toString();
}

}  // namespace velaro::app

#include "moc_option_sheet_model.cpp"
