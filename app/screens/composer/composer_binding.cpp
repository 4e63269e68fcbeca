/*
 * Connects a composer to a ChatActions: sendsOf() turns its methods into send callbacks, looksOf()
 * supplies the texts and limits, and forChat() builds the composer from both. It then points the
 * ChatActions' focus and keyboard requests at the new composer. The looks are mostly functions, so
 * they follow the burn time as it changes.
 */
#include "chat/message_summaries.h"
#include "chat_actions/burn_time.h"
#include "chat_actions/chat_actions.h"
#include "l10n/localisation.h"
#include "screens/composer/composer_model.h"

// The composer of a 1:1 conversation or one of its notice threads.
namespace velaro::app {

ComposerSends ComposerModel::sendsOf(ChatActions& actions) {
  // The send callbacks hold this plain pointer without checking it, so the ChatActions must exist
  // whenever one of them is called.
  ChatActions* host = &actions;
  ComposerSends sends;
  sends.text = [host](QString text, bool pin) -> QCoro::Task<std::optional<QString>> {
    return host->sendText(std::move(text), {.pin = pin});
  };
  sends.files = [host](QList<media::PickedMedia> files, bool pin) {
    return host->sendFiles(std::move(files), pin);
  };
  // The composer passes name before mime, while sendFile() takes mime first. Both are QString, so
  // the compiler would not notice a mix-up.
  sends.file = [host](QByteArray bytes, QString name, QString mime, qint64 durationMs, bool pin) {
    return host->sendFile(std::move(bytes), std::move(mime), std::move(name), {.durationMs = durationMs, .pin = pin});
  };
  sends.contacts = [host](bool pin) { return host->shareContacts(pin); };
  sends.favorite = [host] { return host->sendFavorite(); };
  ChatSheets* sheets = &host->sheets();
  sends.composeLink = [host, sheets] {
    // The link dialog may call back to forget a preset after the ChatActions has gone, so this
    // inner callback checks a QPointer.
    QPointer<ChatActions> alive(host);
    return sheets->composeLink(host->account(), [alive](const models::LinkPreset& preset) {
      if (alive) alive->forgetLink(preset);
    });
  };
  sends.link = [host](chat::LinkCompose link, bool pin) { return host->sendLink(std::move(link), pin); };
  sends.stickerItems = [host] { return host->account()->stickers; };
  sends.stickerBytes = [host](models::StickerItem item) { return host->stickerBytes(std::move(item)); };
  sends.sticker = [host](QByteArray bytes, QString mime) { return host->sendSticker(std::move(bytes), std::move(mime)); };
  sends.stickerRoom = [host] { return host->stickerRoom(); };
  sends.addStickers = [host](QList<media::PickedMedia> files, QPointer<QObject> asking) {
    return host->addStickerFiles(std::move(files), std::move(asking));
  };
  sends.manageStickers = [host](ComposerSends::StickerAdd add) { return host->manageStickers(std::move(add)); };
  sends.rejectFile = [host](const QString& mime) { return host->rejectFile(mime); };
  // In a notice thread both callbacks stay empty, so sealed messages and the burn time have
  // nothing to call there.
  if (!actions.isNotice()) {
    sends.sealed = [host](QString text, QString pin, QString hint) {
      return host->sendPin(std::move(text), std::move(pin), std::move(hint));
    };
    sends.chooseBurnTime = [host] { return host->toggleBurn(); };
  }
  return sends;
}

ComposerLooks ComposerModel::looksOf(ChatActions& actions) {
  // Unlike the send callbacks, the looks check their host, and without it they give no label, no
  // hint and no pinned sending.
  QPointer<ChatActions> host(&actions);
  ComposerLooks looks;
  looks.burnLabel = [host]() -> std::optional<QString> {
    // A time of 0 means off and has no label.
    if (!host || host->burnTtl() == 0) return std::nullopt;
    return chat::burnTtlLabel(host->burnTtl());
  };
  looks.hint = [host]() -> std::optional<QString> {
    if (!host) return std::nullopt;
    // The notice hint is tested first and so wins over a burn time.
    if (host->isNotice()) return t(QStringLiteral("回复通知"));
    if (host->burnTtl() > 0) {
      return t(QStringLiteral("阅后即焚（{p0}）"), {{QStringLiteral("p0"), chat::burnTtlLabel(host->burnTtl())}});
    }
    return std::nullopt;
  };
  // A burn time rules out turning on pinned sending.
  looks.canPinSend = [host] { return host && host->burnTtl() == 0; };
  // Read once here: a later change of the contact's name does not reach this title.
  looks.title = actions.contact()->displayName(t(QStringLiteral("未知用户")));
  looks.maxItems = 100;
  return looks;
}

std::unique_ptr<ComposerModel> ComposerModel::forChat(ChatActions& actions, ChatSheets& sheets, UiHost& ui,
                                                      QObject* parent) {
  auto composer = std::make_unique<ComposerModel>(sendsOf(actions), looksOf(actions), sheets, ui, fontMeasure(), parent);
  // Replaces the handlers the ChatActions had, so its requests go to the composer made last.
  composer->takeFieldRequests(actions.focusInput, actions.hideKeyboard);
  return composer;
}

void ComposerModel::takeFieldRequests(std::function<void()>& focusInput, std::function<void()>& hideKeyboard) {
  // The handlers are stored outside the composer and can outlive it; with the QPointer a late
  // request does nothing.
  QPointer<ComposerModel> field(this);
  focusInput = [field] {
    if (field) emit field->focusRequested();
  };
  hideKeyboard = [field] {
    if (field) emit field->blurRequested();
  };
}

}  // namespace velaro::app
