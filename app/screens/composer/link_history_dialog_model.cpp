/*
 * Lists saved link configurations and closes with the one chosen, marked for sharing or for
 * editing. It serves both the link history and, once switched to used configurations, the picker
 * of the login sheet; the mode decides the title and what happens when the last row is deleted.
 * Deletions change the model's own copy first and then reach the owner through the forget
 * callback.
 */
#include "screens/composer/link_history_dialog_model.h"

#include <QUrl>
#include <QVariantMap>

#include "l10n/localisation.h"
#include "links/link_rules.h"

namespace velaro::app {

LinkHistoryDialogModel::LinkHistoryDialogModel(QList<models::LinkPreset> history, Forget forget, QObject* parent)
    : DialogModel(parent), history_(std::move(history)), forget_(std::move(forget)) {
  QStringList addresses;
  // Reads the member because the parameter has already been moved from.
  for (const models::LinkPreset& preset : history_) addresses.append(preset.url);
  sites_ = new chat::SitePreviews(std::move(addresses), this);
  connect(sites_, &chat::SitePreviews::changed, this, &LinkHistoryDialogModel::sitesChanged);
}

QString LinkHistoryDialogModel::title() const {
  return usedConfigurations_ ? t(QStringLiteral("用过的配置")) : t(QStringLiteral("网址"));
}

QString LinkHistoryDialogModel::newLabel() const { return t(QStringLiteral("新网址")); }

QString LinkHistoryDialogModel::editLabel() const { return t(QStringLiteral("编辑")); }

QString LinkHistoryDialogModel::deleteLabel() const { return t(QStringLiteral("删除")); }

QString LinkHistoryDialogModel::shareLabel() const { return t(QStringLiteral("分享")); }

QString LinkHistoryDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString LinkHistoryDialogModel::hint() const {
  return t(QStringLiteral("点右边的分享按钮发出，向左滑可以编辑或删除"));
}

QString LinkHistoryDialogModel::callbackHost(const models::LinkPreset& preset) {
  if (!preset.hasAuth() || preset.callback.isEmpty()) return {};
  const QUrl callback(preset.callback, QUrl::StrictMode);
  return callback.isValid() ? callback.host() : preset.callback;
}

// Also used by the login dialog for its own rows. Without a callback host the line is the lifetime
// label alone, with no separator.
QString LinkHistoryDialogModel::loginLine(const models::LinkPreset& preset) {
  if (!preset.hasAuth()) return {};
  QString line = linkLifetimeLabel(preset.lifetime);
  const QString host = callbackHost(preset);
  if (!host.isEmpty()) line += QStringLiteral(" · ") + host;
  return line;
}

// The position in this list is the row that share(), edit() and remove() expect.
QVariantList LinkHistoryDialogModel::rows() const {
  QVariantList list;
  for (const models::LinkPreset& preset : history_) {
    list.append(QVariantMap{{QStringLiteral("url"), preset.url},
                            {QStringLiteral("site"), siteName(preset.url)},
                            {QStringLiteral("meta"), loginLine(preset)},
                            {QStringLiteral("lifetime"), preset.hasAuth() ? linkLifetimeLabel(preset.lifetime) : QString()},
                            {QStringLiteral("callbackHost"), callbackHost(preset)}});
  }
  return list;
}

void LinkHistoryDialogModel::share(int row) {
  if (valid(row)) finish(QVariant::fromValue(LinkHistoryChoice{.preset = history_[row], .edit = false}));
}

void LinkHistoryDialogModel::edit(int row) {
  if (valid(row)) finish(QVariant::fromValue(LinkHistoryChoice{.preset = history_[row], .edit = true}));
}

void LinkHistoryDialogModel::remove(int row) {
  if (!valid(row) || !isOpen()) return;
  // The entry is taken out as a local copy, so the reference given to forget_ stays valid and the
  // rows are already up to date if the callback looks at them.
  const models::LinkPreset gone = history_.takeAt(row);
  if (forget_) forget_(gone);
  emit rowsChanged();
  // An empty list is not left open: the used configurations simply close, returning to the login
  // form, while the history moves on to newAddress().
  if (!history_.isEmpty()) return;
  if (usedConfigurations_) {
    dismiss();
  } else {
    newAddress();
  }
}

}  // namespace velaro::app

#include "moc_link_history_dialog_model.cpp"
