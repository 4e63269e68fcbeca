/*
 * Backs the login form of a link: a token, a lifetime, and a callback and extra data that count
 * while their section is open. Members hold the field text, the effective and error methods derive
 * its meaning, and canFinish() gates done(), which packs a LinkAuthResult for the dialog that
 * opened this one. A used configuration can bypass the form through share() or fill it through
 * loadPreset(). offerAddress() has to run before the form is shown, because QML reads the address
 * flags as constants and pickingPreset() needs the host.
 */
#include "screens/composer/link_auth_dialog_model.h"

#include <QPointer>
#include <QVariantMap>
#include <chrono>

#include "l10n/localisation.h"
#include "links/link_rules.h"
#include "links/link_tokens.h"
#include "screens/composer/composer_devices.h"
#include "screens/composer/field_limit.h"
#include "runtime/detached.h"
#include "screens/composer/link_history_dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {
namespace {

const QString kDefaultCallbackStart = QStringLiteral("https://");
const QString kDefaultAddressStart = QStringLiteral("https://");

// Matches the exact number of seconds, so a lifetime between two offered ones gives nothing and
// the caller picks the fallback: index 0 in the constructor, the present choice in setToken() and
// loadPreset().
std::optional<int> lifetimeIndex(qint64 seconds) {
  for (std::size_t index = 0; index < linkLifetimes.size(); ++index) {
    if (linkLifetimes[index].seconds == seconds) return static_cast<int>(index);
  }
  return std::nullopt;
}

qint64 secondsOf(models::Duration life) { return std::chrono::duration_cast<std::chrono::seconds>(life).count(); }

}  // namespace

// A null list is replaced by an empty one, so the methods can dereference used_ without a check.
// The preview addresses are a snapshot taken here; deleting a configuration later does not shorten
// them.
LinkAuthDialogModel::LinkAuthDialogModel(RootTokens rootTokens, std::optional<models::LinkAuthDraft> current,
                                         UsedList used, const Clipboard* clipboard, QObject* parent)
    : DialogModel(parent),
      rootTokens_(std::move(rootTokens)),
      used_(used ? std::move(used) : std::make_shared<QList<models::LinkPreset>>()),
      clipboard_(clipboard),
      callback_(kDefaultCallbackStart) {
  QStringList addresses;
  for (const models::LinkPreset& preset : *used_) addresses.append(preset.url);
  sites_ = new chat::SitePreviews(std::move(addresses), this);
  connect(sites_, &chat::SitePreviews::changed, this, &LinkAuthDialogModel::sitesChanged);
  // Without a login to edit the defaults stand: lifetime index 1, the section closed and the
  // callback at the bare start.
  if (!current) return;
  token_ = current->root;
  lifetime_ = lifetimeIndex(secondsOf(current->life)).value_or(0);
  // Extra data alone leaves the section closed.
  extra_ = !current->cb.isEmpty();
  if (!current->cb.isEmpty()) callback_ = current->cb;
  ext_ = current->ext;
}

// Setting ui_ makes addressOffered() true, which turns on the check in badUrl() and the url in the
// result of done(). urlFirst_ is worked out once from the starting address, so later typing does
// not move it.
void LinkAuthDialogModel::offerAddress(WindowUiHost& ui, const QString& address, Forget forget) {
  ui_ = &ui;
  forget_ = std::move(forget);
  url_ = address.isEmpty() ? kDefaultAddressStart : address;
  urlFirst_ = !normalizeLink(url_).has_value();
}

void LinkAuthDialogModel::previewSites(LinkMetaCache* cache) {
  cache_ = cache;
  if (cache) sites_->follow(*cache);
}

QString LinkAuthDialogModel::title() const { return t(QStringLiteral("高级")); }

QString LinkAuthDialogModel::urlLabel() const { return t(QStringLiteral("输入网址")); }

void LinkAuthDialogModel::setUrl(const QString& text) {
  const FieldValue edited{.text = text, .selectionStart = text.size(), .selectionEnd = text.size()};
  const QString kept = dropDefaultPrefix(edited).text;
  if (kept == url_) return;
  url_ = kept;
  emit changed();
}

// Without an offered address this is false, so url_ cannot block canFinish() there. Blank text and
// the bare start also pass, which lets the login be finished before an address is entered.
bool LinkAuthDialogModel::badUrl() const {
  if (!addressOffered()) return false;
  const QString trimmed = trimLinkSpace(url_);
  return !trimmed.isEmpty() && trimmed != kDefaultAddressStart && !normalizeLink(url_);
}

QString LinkAuthDialogModel::urlError() const { return badUrl() ? t(QStringLiteral("网址格式不对")) : QString(); }

QString LinkAuthDialogModel::presetsLabel() const { return t(QStringLiteral("用过的配置")); }

// Rows keep the order of used_, since load() and share() take the row number as an index into that
// list.
QVariantList LinkAuthDialogModel::presets() const {
  QVariantList rows;
  for (const models::LinkPreset& preset : *used_) {
    rows.append(QVariantMap{{QStringLiteral("url"), preset.url},
                            {QStringLiteral("site"), siteName(preset.url)},
                            {QStringLiteral("meta"), LinkHistoryDialogModel::loginLine(preset)}});
  }
  return rows;
}

QString LinkAuthDialogModel::shareLabel() const { return t(QStringLiteral("分享")); }

QString LinkAuthDialogModel::tokenLabel() const { return t(QStringLiteral("口令")); }

QString LinkAuthDialogModel::lifetimeLabel() const { return t(QStringLiteral("有效期")); }

QVariantList LinkAuthDialogModel::lifetimes() const {
  QVariantList list;
  for (std::size_t index = 0; index < linkLifetimes.size(); ++index) {
    list.append(QVariantMap{{QStringLiteral("index"), static_cast<int>(index)},
                            {QStringLiteral("label"), t(QString::fromUtf8(linkLifetimes[index].label))}});
  }
  return list;
}

QString LinkAuthDialogModel::extraLabel() const { return t(QStringLiteral("扩展")); }

QString LinkAuthDialogModel::callbackLabel() const { return t(QStringLiteral("回调地址")); }

QString LinkAuthDialogModel::clearLabel() const { return t(QStringLiteral("清除")); }

QString LinkAuthDialogModel::pasteLabel() const { return t(QStringLiteral("粘贴")); }

QString LinkAuthDialogModel::extLabel() const { return t(QStringLiteral("扩展信息")); }

QString LinkAuthDialogModel::doneLabel() const { return t(QStringLiteral("完成")); }

QString LinkAuthDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void LinkAuthDialogModel::setToken(const QString& text) {
  if (text == token_) return;
  token_ = text;
  // The lookup ignores outer spaces while token_ keeps them: " abc " finds the entry for "abc". An
  // unknown token, or a remembered lifetime that is not offered, leaves the present choice alone.
  const auto known = rootTokens_.constFind(token_.trimmed());
  if (known != rootTokens_.constEnd()) {
    if (const std::optional<int> index = lifetimeIndex(*known)) lifetime_ = *index;
  }
  emit changed();
}

QString LinkAuthDialogModel::tokenError() const {
  if (effectiveCallback().isEmpty() || !token_.trimmed().isEmpty()) return {};
  return t(QStringLiteral("请输入口令"));
}

void LinkAuthDialogModel::setCallback(const QString& text) {
  const FieldValue edited{.text = text, .selectionStart = text.size(), .selectionEnd = text.size()};
  const QString kept = dropDefaultPrefix(edited).text;
  if (kept == callback_) return;
  callback_ = kept;
  emit changed();
}

QString LinkAuthDialogModel::callbackError() const {
  const QString callback = effectiveCallback();
  if (callback.isEmpty() || isLinkCallback(callback)) return {};
  return t(QStringLiteral("回调地址要以 https:// 开头"));
}

void LinkAuthDialogModel::setExt(const QString& text) {
  if (setCut(ext_, text, kMaxExtLength)) emit changed();
}

// Without an effective callback an empty token is accepted, and done() then returns no login. With
// one, both a valid callback and a token are required.
bool LinkAuthDialogModel::canFinish() const {
  if (badUrl()) return false;
  const QString callback = effectiveCallback();
  return callback.isEmpty() || (isLinkCallback(callback) && !token_.trimmed().isEmpty());
}

// The range check matters beyond this method: done() indexes linkLifetimes with lifetime_
// unchecked.
void LinkAuthDialogModel::chooseLifetime(int index) {
  if (index < 0 || index >= static_cast<int>(linkLifetimes.size()) || index == lifetime_) return;
  lifetime_ = index;
  emit changed();
}

// Closing the section keeps the text of callback_ and ext_, so reopening brings it back; meanwhile
// effectiveCallback() and effectiveExt() return empty strings.
void LinkAuthDialogModel::toggleExtra() {
  extra_ = !extra_;
  emit changed();
}

void LinkAuthDialogModel::clearCallback() {
  if (callback_ == kDefaultCallbackStart) return;
  callback_ = kDefaultCallbackStart;
  emit changed();
}

void LinkAuthDialogModel::pasteCallback() {
  const QString text = clipboard_ ? trimLinkSpace(clipboard_->text()) : QString();
  if (text.isEmpty() || !isOpen() || text == callback_) return;
  callback_ = text;
  emit changed();
}

void LinkAuthDialogModel::load(int row) {
  if (valid(row)) loadPreset((*used_)[row]);
}

// Writes token_ directly instead of through setToken(), so the configuration's own lifetime is
// applied and not the one remembered for the token. A configuration without a callback but with
// extra data "a" gives the bare start in callback_ and an open section, so "a" goes along with the
// login.
void LinkAuthDialogModel::loadPreset(const models::LinkPreset& preset) {
  token_ = preset.rootToken;
  if (const std::optional<int> index = lifetimeIndex(secondsOf(preset.lifetime))) lifetime_ = *index;
  callback_ = preset.callback.isEmpty() ? kDefaultCallbackStart : preset.callback;
  ext_ = preset.ext;
  extra_ = !preset.callback.isEmpty() || !preset.ext.isEmpty();
  emit changed();
}

// The form's fields play no part here. With edited left empty, the link dialog adds no entry to
// replace.
void LinkAuthDialogModel::share(int row) {
  if (!valid(row)) return;
  const models::LinkPreset preset = (*used_)[row];
  finish(QVariant::fromValue(LinkAuthResult{.auth = preset.draft(), .shared = preset, .url = {}, .edited = {}}));
}

void LinkAuthDialogModel::pickPreset() { startDetached(pickingPreset(), QStringLiteral("used link logins")); }

QCoro::Task<void> LinkAuthDialogModel::pickingPreset() {
  if (!ui_ || used_->isEmpty() || !isOpen()) co_return;
  QPointer<LinkAuthDialogModel> self(this);
  // The callback holds its own reference to the shared list and a copy of forget_, so a deletion
  // still works if this model is destroyed while the list is up; the guarded pointer protects just
  // the signal.
  LinkHistoryDialogModel::Forget forgetHere = [self, used = used_, forget = forget_](const models::LinkPreset& preset) {
    used->removeAll(preset);
    if (forget) forget(preset);
    if (self) emit self->changed();
  };
  // The list model works on its own copy of the configurations, which is why a deletion there has
  // to be repeated on used_ by the callback above.
  auto* list = new LinkHistoryDialogModel(*used_, std::move(forgetHere), ui_);
  list->listUsedConfigurations();
  list->previewSites(cache_);
  list->showAsSheet();
  const std::optional<QVariant> answer = co_await ui_->show(list);
  // The model may be gone after the wait, so self is tested before any member is touched.
  if (!self || !isOpen()) co_return;
  emit changed();  // the list may have shrunk, to nothing
  if (!answer) co_return;
  const LinkHistoryChoice choice = LinkHistoryDialogModel::choiceOf(*answer);
  if (!choice.preset) co_return;
  if (!choice.edit) {
    finish(QVariant::fromValue(
        LinkAuthResult{.auth = choice.preset->draft(), .shared = choice.preset, .url = {}, .edited = {}}));
    co_return;
  }
  // edited_ and url_ are set first because loadPreset() sends the one signal that makes the form
  // read them all again. edited_ then stays set through later typing, and done() passes it on as
  // the entry to replace.
  edited_ = choice.preset;
  url_ = choice.preset->url;
  loadPreset(*choice.preset);
}

// The address goes out as it stands in the field; the link dialog normalizes it on sending. A
// blank token leaves auth empty, which removes the login, and any extra data is dropped with it.
void LinkAuthDialogModel::done() {
  if (!canFinish()) return;
  const QString token = token_.trimmed();
  LinkAuthResult result;
  if (addressOffered()) result.url = url_;
  result.edited = edited_;
  if (!token.isEmpty()) {
    const auto life = std::chrono::seconds(linkLifetimes[static_cast<std::size_t>(lifetime_)].seconds);
    result.auth = models::LinkAuthDraft{.root = token, .life = life, .cb = effectiveCallback(), .ext = effectiveExt()};
  }
  finish(QVariant::fromValue(result));
}

QString LinkAuthDialogModel::effectiveCallback() const {
  const QString trimmed = callback_.trimmed();
  return extra_ && trimmed != kDefaultCallbackStart ? trimmed : QString();
}

QString LinkAuthDialogModel::effectiveExt() const { return extra_ ? ext_.trimmed() : QString(); }

}  // namespace velaro::app

#include "moc_link_auth_dialog_model.cpp"
