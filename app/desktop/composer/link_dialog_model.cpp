/*
 * Holds the address as text in url_ and an optional login in auth_, and works out site name,
 * error, lifetime index and sendability from them on each read. Typing, pasting and choosing a
 * lifetime change those two and emit one changed() for all bound properties. normalized() is the
 * single test of an address, so the error text, canSend and send() agree. send() closes with the
 * normalized address, the login and the history entry being edited, if there is one.
 */
#include "desktop/composer/link_dialog_model.h"

#include <QVariantMap>

#include "chat/link_paste.h"
#include "chat/link_rules.h"
#include "desktop/composer/composer_devices.h"
#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {
const QString kDefaultStart = QStringLiteral("https://");
}

LinkDialogModel::LinkDialogModel(UiHost& ui, const Clipboard* clipboard, std::optional<models::LinkPreset> edited,
                                 QObject* parent)
    : DialogModel(parent),
      ui_(ui),
      clipboard_(clipboard),
      edited_(std::move(edited)),
      url_(edited_ ? edited_->url : kDefaultStart),
      auth_(edited_ ? edited_->draft() : std::nullopt) {}

QString LinkDialogModel::title() const { return t(QStringLiteral("网址")); }

QString LinkDialogModel::fieldLabel() const { return t(QStringLiteral("输入网址")); }

QString LinkDialogModel::pasteLabel() const { return t(QStringLiteral("粘贴")); }

QString LinkDialogModel::pasteAllLabel() const { return t(QStringLiteral("一键粘贴")); }

QString LinkDialogModel::sendLabel() const { return t(QStringLiteral("发送")); }

QString LinkDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString LinkDialogModel::lifetimeLabel() const { return t(QStringLiteral("有效期")); }

QVariantList LinkDialogModel::lifetimes() const {
  QVariantList list;
  // The index is the position in chat::linkLifetimes, the same number lifetime() returns and
  // chooseLifetime() takes.
  for (int index = 0; index < static_cast<int>(chat::linkLifetimes.size()); ++index) {
    const QString label = t(QString::fromUtf8(chat::linkLifetimes[static_cast<std::size_t>(index)].label));
    list.append(QVariantMap{{QStringLiteral("index"), index}, {QStringLiteral("label"), label}});
  }
  return list;
}

void LinkDialogModel::setUrl(const QString& text) {
  // Only the text is known here, so the cursor is taken to be at its end: 12 characters give a
  // selection from 12 to 12.
  const chat::FieldValue edited{.text = text, .selectionStart = text.size(), .selectionEnd = text.size()};
  const QString kept = chat::dropDefaultPrefix(edited).text;
  if (kept == url_) return;
  url_ = kept;
  emit changed();
}

QString LinkDialogModel::siteName() const {
  const std::optional<QString> address = normalized();
  return address ? chat::siteName(*address) : QString();
}

QString LinkDialogModel::urlError() const {
  const QString trimmed = chat::trimLinkSpace(url_);
  // The untouched start is not reported as an error, though it may still not be sendable.
  if (trimmed.isEmpty() || trimmed == kDefaultStart || normalized()) return {};
  return t(QStringLiteral("网址格式不对"));
}

int LinkDialogModel::lifetime() const {
  if (!auth_) return -1;
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(auth_->life).count();
  for (int index = 0; index < static_cast<int>(chat::linkLifetimes.size()); ++index) {
    // Only an exact match counts; a life between two offered ones gives -1 and is not rounded to
    // either.
    if (chat::linkLifetimes[static_cast<std::size_t>(index)].seconds == seconds) return index;
  }
  return -1;
}

void LinkDialogModel::paste() {
  const QString text = chat::trimLinkSpace(clipboardText().value_or(QString()));
  // Nothing is emitted when the text is the same or the dialog has closed. The login stays as it
  // was.
  if (text.isEmpty() || !isOpen() || text == url_) return;
  url_ = text;
  emit changed();
}

void LinkDialogModel::pasteAll() {
  const chat::LinkPasteResult pasted = chat::parseLinkPaste(clipboardText());
  if (!isOpen()) return;
  if (!pasted.preset) {
    showSnack(ui_, t(pasted.error), 3000);
    return;
  }
  // Settings without a login clear the present one. Both fields are set before the signal, so the
  // view does not see the new address with the old login. edited_ is kept, so sending still
  // replaces the entry being edited.
  auth_ = pasted.preset->draft();
  url_ = pasted.preset->url;
  emit changed();
}

void LinkDialogModel::chooseLifetime(int index) {
  // A life that is not offered has index -1, so any valid choice replaces it.
  if (!auth_ || index < 0 || index >= static_cast<int>(chat::linkLifetimes.size()) || index == lifetime()) return;
  auth_->life = std::chrono::seconds(chat::linkLifetimes[static_cast<std::size_t>(index)].seconds);
  emit changed();
}

void LinkDialogModel::send() {
  const std::optional<QString> address = normalized();
  if (!address) return;
  finish(QVariant::fromValue(chat::LinkCompose{.url = *address, .auth = auth_, .replaces = edited_}));
}

std::optional<QString> LinkDialogModel::normalized() const { return chat::normalizeLink(url_); }

std::optional<QString> LinkDialogModel::clipboardText() const {
  if (!clipboard_) return std::nullopt;
  const QString text = clipboard_->text();
  // A null string counts as no text, like a missing clipboard; an empty but non-null one is passed
  // on.
  if (text.isNull()) return std::nullopt;
  return text;
}

}  // namespace velaro::app
