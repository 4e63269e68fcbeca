/*
 * Binds the content entries of the menu to this chat: each supplies the chat's account, its state
 * and user interface, and the chat object as the asking view, then waits for the shared function
 * that does the work. Their tasks are first stored in a local and then awaited, so no temporary
 * with its arguments lives inside the co_await expression.
 */
#include "chat_actions/chat_actions.h"
#include "chat_actions/content_actions.h"
#include "chat_actions/sticker_adding.h"
#include "l10n/localisation.h"

// The message menu's entries that work on a message's content: copying,
// translation, transcription, adding a picture to the stickers and saving
// its file.
namespace velaro::app {

QCoro::Task<void> ChatActions::copyContent(QString text) {
  if (copyText) copyText(text);
  snack(t(QStringLiteral("已复制")));
  co_return;
}

QCoro::Task<void> ChatActions::translate(models::Message message) {
  // Taken before the message is moved into the call.
  const QString text = message.translatableText();
  QCoro::Task<void> running = translateMessage(services_.state, services_.ui, this, account_, conversation(),
                                               std::move(message), text);
  co_await std::move(running);
}

QCoro::Task<void> ChatActions::transcribe(models::Message message) {
  QCoro::Task<void> running =
      transcribeMessage(services_.state, services_.ui, this, account_, conversation(), std::move(message));
  co_await std::move(running);
}

QCoro::Task<void> ChatActions::addSticker(models::Message message) {
  QCoro::Task<void> running =
      addStickerFromMessage(services_.state, services_.ui, this, account_, std::move(message));
  co_await std::move(running);
}

// The app:: qualifier is needed, since the member of the same name would otherwise hide the free
// function.
int ChatActions::stickerRoom() const { return app::stickerRoom(*account_); }

QCoro::Task<void> ChatActions::addStickerFiles(QList<media::PickedMedia> files, QPointer<QObject> asking) {
  // Without an asking view the chat itself takes that role, so outcomes are tied to the chat's
  // lifetime.
  if (!asking) asking = this;
  co_await app::addStickerFiles(services_.state, services_.ui, account_, std::move(files), std::move(asking));
}

QCoro::Task<void> ChatActions::manageStickers(ChatSheets::StickerAdd add) {
  co_await services_.sheets.manageStickers(services_.state, account_, std::move(add));
}

// An unset saveTarget makes this end without doing anything.
QCoro::Task<void> ChatActions::download(models::Message message) {
  QCoro::Task<void> running =
      downloadMessageMedia(services_.state, services_.ui, this, account_, std::move(message), saveTarget);
  co_await std::move(running);
}

}  // namespace velaro::app
