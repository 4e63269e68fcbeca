/*
 * Connects the composer to the chat actions by filling in its callbacks. A callback left empty
 * tells the composer that the feature is absent, which is how notice threads go without PIN seal
 * and burn time. The hint, burn label and pin permission query the actions at each call, so they
 * follow the current burn time.
 */
#include "chat_actions/burn_time.h"
#include "chat_actions/chat_actions.h"
#include "desktop/composer/composer_model.h"
#include "l10n/localisation.h"

// The composer of a 1:1 conversation or one of its notice threads.
namespace velaro::app {

ComposerSends ComposerModel::sendsOf(ChatActions& actions) {
  // The sends hold a plain pointer and rely on the actions outliving the composer.
  ChatActions* chat = &actions;
  ComposerSends sends;
  sends.text = [chat](QString text, bool pin) -> QCoro::Task<std::optional<QString>> {
    return chat->sendText(std::move(text), {.pin = pin});
  };
  sends.files = [chat](QList<media::PickedMedia> files, bool pin) {
    return chat->sendFiles(std::move(files), pin);
  };
  sends.rejectFile = [chat](const QString& mime) { return chat->rejectFile(mime); };
  if (!actions.isNotice()) {
    sends.sealed = [chat](QString text, QString pin, QString hint) {
      return chat->sendPin(std::move(text), std::move(pin), std::move(hint));
    };
    sends.chooseBurnTime = [chat] { return chat->toggleBurn(); };
  }
  return sends;
}

ComposerLooks ComposerModel::looksOf(ChatActions& actions) {
  // The looks check a guarded pointer instead and answer with nothing once the actions are gone.
  QPointer<ChatActions> chat(&actions);
  ComposerLooks looks;
  looks.burnLabel = [chat]() -> std::optional<QString> {
    if (!chat || chat->burnTtl() == 0) return std::nullopt;
    return burnTtlLabel(chat->burnTtl());
  };
  looks.hint = [chat]() -> std::optional<QString> {
    if (!chat) return std::nullopt;
    if (chat->isNotice()) return t(QStringLiteral("回复通知"));
    if (chat->burnTtl() > 0) {
      return t(QStringLiteral("阅后即焚（{p0}）"), {{QStringLiteral("p0"), burnTtlLabel(chat->burnTtl())}});
    }
    return std::nullopt;
  };
  // Pinned sending is off while a burn time is set.
  looks.canPinSend = [chat] { return chat && chat->burnTtl() == 0; };
  // Read once here, so a later change of the name does not reach the title.
  looks.title = actions.contact()->displayName(t(QStringLiteral("未知用户")));
  looks.maxItems = 100;
  return looks;
}

}  // namespace velaro::app
