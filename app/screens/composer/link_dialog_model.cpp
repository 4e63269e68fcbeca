#include "screens/composer/link_dialog_model.h"

#include <QPointer>

#include "chat/link_paste.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "runtime/detached.h"
#include "screens/composer/composer_devices.h"
#include "screens/kit/window_ui_host.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {
const QString kDefaultStart = QStringLiteral("https://");
}

LinkDialogModel::LinkDialogModel(WindowUiHost& ui, const Clipboard* clipboard, std::optional<models::LinkPreset> edited,
                                 std::optional<LinkAuthDialogModel::RootTokens> rootTokens,
                                 QList<models::LinkPreset> used, QObject* parent)
    : DialogModel(parent),
      ui_(ui),
      clipboard_(clipboard),
      edited_(std::move(edited)),
      rootTokens_(std::move(rootTokens)),
      used_(std::move(used)),
      url_(edited_ ? edited_->url : kDefaultStart),
      auth_(edited_ ? edited_->draft() : std::nullopt) {}

QString LinkDialogModel::title() const { return t(QStringLiteral("网址")); }

QString LinkDialogModel::fieldLabel() const { return t(QStringLiteral("输入网址")); }

QString LinkDialogModel::pasteLabel() const { return t(QStringLiteral("粘贴")); }

QString LinkDialogModel::pasteAllLabel() const { return t(QStringLiteral("一键粘贴")); }

QString LinkDialogModel::sendLabel() const { return t(QStringLiteral("发送")); }

QString LinkDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString LinkDialogModel::advancedLabel() const { return t(QStringLiteral("高级选项")); }

void LinkDialogModel::setUrl(const QString& text) {
  const FieldValue edited{.text = text, .selectionStart = text.size(), .selectionEnd = text.size()};
  const QString kept = dropDefaultPrefix(edited).text;
  if (kept == url_) return;
  url_ = kept;
  emit changed();
}

QString LinkDialogModel::siteName() const {
  const std::optional<QString> address = normalized();
  return address ? app::siteName(*address) : QString();
}

QString LinkDialogModel::urlError() const {
  const QString trimmed = trimLinkSpace(url_);
  if (trimmed.isEmpty() || trimmed == kDefaultStart || normalized()) return {};
  return t(QStringLiteral("网址格式不对"));
}

void LinkDialogModel::paste() {
  const QString text = trimLinkSpace(clipboardText().value_or(QString()));
  if (text.isEmpty() || !isOpen() || text == url_) return;
  url_ = text;
  emit changed();
}

void LinkDialogModel::pasteAll() {
  if (!offersLogin()) return;
  const chat::LinkPasteResult pasted = chat::parseLinkPaste(clipboardText());
  if (!isOpen()) return;
  if (!pasted.preset) {
    showSnack(ui_, t(pasted.error), 3000);
    return;
  }
  auth_ = pasted.preset->draft();
  url_ = pasted.preset->url;
  emit changed();
}

void LinkDialogModel::advanced() { startDetached(editLogin(), QStringLiteral("link login")); }

QCoro::Task<void> LinkDialogModel::editLogin() {
  if (!rootTokens_ || !isOpen()) co_return;
  QPointer<LinkDialogModel> self(this);
  auto* login = new LinkAuthDialogModel(*rootTokens_, auth_, used_, clipboard_, &ui_);
  if (sheet()) login->showAsSheet();  // the login follows the form of its link
  const std::optional<QVariant> answer = co_await ui_.show(login);
  if (!answer || !self || !isOpen()) co_return;
  const LinkAuthResult result = LinkAuthDialogModel::resultOf(*answer);
  if (result.shared) {
    finish(QVariant::fromValue(chat::LinkCompose{.url = result.shared->url, .auth = result.auth, .replaces = std::nullopt}));
    co_return;
  }
  auth_ = result.auth;
  emit changed();
  send();
}

void LinkDialogModel::send() {
  const std::optional<QString> address = normalized();
  if (!address) return;
  finish(QVariant::fromValue(chat::LinkCompose{.url = *address, .auth = auth_, .replaces = edited_}));
}

std::optional<QString> LinkDialogModel::normalized() const { return normalizeLink(url_); }

std::optional<QString> LinkDialogModel::clipboardText() const {
  if (!clipboard_) return std::nullopt;
  const QString text = clipboard_->text();
  if (text.isNull()) return std::nullopt;
  return text;
}

}  // namespace velaro::app

#include "moc_link_dialog_model.cpp"
