/*
 * Collects an address and an optional login and closes with a chat::LinkCompose. Typing, pasting
 * and the list of used addresses all write url_, while pasteAll() and the login dialog also write
 * auth_; send() then normalizes the address and adds edited_ as the entry to replace. The two
 * child dialogs run as coroutines that check after their wait that this model still exists and is
 * open. offerSheetSteps() has to come before showing, as its flags are constant for QML.
 */
#include "screens/composer/link_dialog_model.h"

#include <QPointer>

#include "chat/link_paste.h"
#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "runtime/detached.h"
#include "screens/composer/composer_devices.h"
#include "screens/composer/link_url_pick_model.h"
#include "screens/kit/window_ui_host.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {
const QString kDefaultStart = QStringLiteral("https://");
}

// url_ and auth_ are initialized from the member edited_, not from the moved parameter, so edited_
// must stay declared before them in the class.
LinkDialogModel::LinkDialogModel(WindowUiHost& ui, const Clipboard* clipboard, std::optional<models::LinkPreset> edited,
                                 std::optional<LinkAuthDialogModel::RootTokens> rootTokens,
                                 QList<models::LinkPreset> used, QObject* parent)
    : DialogModel(parent),
      ui_(ui),
      clipboard_(clipboard),
      edited_(std::move(edited)),
      rootTokens_(std::move(rootTokens)),
      used_(std::make_shared<QList<models::LinkPreset>>(std::move(used))),
      url_(edited_ ? edited_->url : kDefaultStart),
      auth_(edited_ ? edited_->draft() : std::nullopt) {}

void LinkDialogModel::offerSheetSteps(SheetSteps steps) { steps_ = std::move(steps); }

QString LinkDialogModel::title() const { return t(QStringLiteral("网址")); }

QString LinkDialogModel::fieldLabel() const { return t(QStringLiteral("输入网址")); }

QString LinkDialogModel::pasteLabel() const { return t(QStringLiteral("粘贴")); }

QString LinkDialogModel::pasteAllLabel() const { return t(QStringLiteral("一键粘贴")); }

QString LinkDialogModel::sendLabel() const { return t(QStringLiteral("发送")); }

QString LinkDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString LinkDialogModel::advancedLabel() const { return t(QStringLiteral("高级选项")); }

QString LinkDialogModel::doneLabel() const { return t(QStringLiteral("完成")); }

QString LinkDialogModel::usedUrlsLabel() const { return t(QStringLiteral("用过的网址")); }

void LinkDialogModel::setUrl(const QString& text) {
  const FieldValue edited{.text = text, .selectionStart = text.size(), .selectionEnd = text.size()};
  const QString kept = dropDefaultPrefix(edited).text;
  if (kept == url_) return;
  url_ = kept;
  emit changed();
}

QString LinkDialogModel::siteName() const {
  const std::optional<QString> address = normalized();
  // The qualifier is needed because this method hides the free function of the same name.
  return address ? app::siteName(*address) : QString();
}

// The bare start shows no error, so an untouched form looks clean; canSend() still judges it by
// normalized() alone.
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
  // The parser receives the optional itself, so it can tell a clipboard without text from one
  // holding an empty string.
  const chat::LinkPasteResult pasted = chat::parseLinkPaste(clipboardText());
  if (!isOpen()) return;
  if (!pasted.preset) {
    if (sheet()) {
      ui_.showSheetToast(t(pasted.error));
    } else {
      showSnack(ui_, t(pasted.error), 3000);
    }
    return;
  }
  // On the sheet the pasted settings count as a new link: with edited_ cleared, send() names no
  // entry to replace. The dialog keeps edited_, so its entry is still replaced.
  if (sheet()) edited_.reset();
  auth_ = pasted.preset->draft();
  url_ = pasted.preset->url;
  emit changed();
}

void LinkDialogModel::advanced() { startDetached(editLogin(), QStringLiteral("link login")); }

QCoro::Task<void> LinkDialogModel::editLogin() {
  if (!rootTokens_ || !isOpen()) co_return;
  QPointer<LinkDialogModel> self(this);
  // The login dialog gets copies of the tokens and the login but shares used_, so configurations
  // deleted there are also missing the next time it opens.
  auto* login = new LinkAuthDialogModel(*rootTokens_, auth_, used_, clipboard_, &ui_);
  login->previewSites(sites_);
  if (sheet()) {  // the login follows the form of its link
    login->showAsSheet();
    login->offerAddress(ui_, url_, steps_.forget);
  }
  const std::optional<QVariant> answer = co_await ui_.show(login);
  // A cancelled dialog gives no answer and leaves the address and login untouched.
  if (!answer || !self || !isOpen()) co_return;
  const LinkAuthResult result = LinkAuthDialogModel::resultOf(*answer);
  // A shared configuration goes out with its stored address and its own login. The form's address
  // is ignored and no entry is replaced, even when this dialog was opened to edit one.
  if (result.shared) {
    finish(QVariant::fromValue(chat::LinkCompose{.url = result.shared->url, .auth = result.auth, .replaces = std::nullopt}));
    co_return;
  }
  auth_ = result.auth;
  // A configuration loaded in the login sheet takes over as the entry to replace; otherwise the
  // one this dialog started with stays.
  if (result.edited) edited_ = result.edited;
  if (result.url) url_ = *result.url;
  // The signal comes before send() because send() does nothing for an invalid address; the form
  // then stays open and has to show the new login.
  emit changed();
  send();
}

void LinkDialogModel::back() {
  if (canGoBack()) finish(QVariant::fromValue(chat::LinkCompose::back()));
}

void LinkDialogModel::pickUrl() { startDetached(pickingUrl(), QStringLiteral("used link addresses")); }

QCoro::Task<void> LinkDialogModel::pickingUrl() {
  if (!hasAddresses() || !isOpen()) co_return;
  QPointer<LinkDialogModel> self(this);
  auto* list = new LinkUrlPickModel(steps_.addresses, &ui_);
  list->showAsSheet();
  list->previewSites(sites_);
  const std::optional<QVariant> answer = co_await ui_.show(list);
  if (!answer || !self || !isOpen()) co_return;
  // Just the address changes: an attached login and the entry to replace are kept.
  url_ = answer->toString();
  emit changed();
}

void LinkDialogModel::send() {
  const std::optional<QString> address = normalized();
  if (!address) return;
  finish(QVariant::fromValue(chat::LinkCompose{.url = *address, .auth = auth_, .replaces = edited_}));
}

std::optional<QString> LinkDialogModel::normalized() const { return normalizeLink(url_); }

// A missing clipboard and a null string both count as no text, while an empty but non-null string
// is passed on.
std::optional<QString> LinkDialogModel::clipboardText() const {
  if (!clipboard_) return std::nullopt;
  const QString text = clipboard_->text();
  if (text.isNull()) return std::nullopt;
  return text;
}

}  // namespace velaro::app

#include "moc_link_dialog_model.cpp"
