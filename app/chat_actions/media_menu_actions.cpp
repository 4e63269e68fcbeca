#include <QPointer>
#include <exception>

#include "chat_actions/chat_actions.h"
#include "chat_actions/sticker_adding.h"
#include "l10n/localisation.h"
#include "media/chat_file_saving.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "services/media/relay_translator.h"
#include "services/media/speech_to_text.h"

// The message menu's entries that work on a message's content: translation,
// transcription, adding a picture to the stickers and saving its file.
namespace velaro::app {
namespace {

// The service's own explanation for its kind of failure, else the fallback.
template <class ServiceError>
QString failureText(const std::exception_ptr& failure, const QString& fallback) {
  try {
    std::rethrow_exception(failure);
  } catch (const ServiceError& refusal) {
    return refusal.message();
  } catch (...) {
    return fallback;
  }
}

QString withReason(const QString& text, const QString& reason) { return t(text, {{QStringLiteral("p0"), reason}}); }

}  // namespace

QCoro::Task<void> ChatActions::copyContent(QString text) {
  if (copyText) copyText(text);
  snack(t(QStringLiteral("已复制")));
  co_return;
}

QCoro::Task<void> ChatActions::translate(models::Message message) {
  QPointer<ChatActions> self(this);
  std::exception_ptr failure;
  try {
    co_await services_.state.translate(account_, conversation(), message, message.translatableText());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) {
    snack(failureText<media::TranslateError>(failure, t(QStringLiteral("翻译失败，请稍后再试"))));
  }
}

QCoro::Task<void> ChatActions::transcribe(models::Message message) {
  QPointer<ChatActions> self(this);
  std::exception_ptr failure;
  try {
    co_await services_.state.transcribe(account_, conversation(), message);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) snack(failureText<media::SpeechError>(failure, t(QStringLiteral("转文字失败"))));
}

QCoro::Task<void> ChatActions::addSticker(models::Message message) {
  if (!message.media()) co_return;
  QPointer<ChatActions> self(this);
  const MediaInfo media = *message.media();
  std::exception_ptr failure;
  try {
    const QByteArray bytes = co_await services_.state.openMedia(account_, media);
    const QString mime = media.mime.isEmpty() ? QStringLiteral("image/jpeg") : media.mime;
    co_await services_.state.stickers().add(account_, bytes, mime);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (!failure) {
    snack(t(QStringLiteral("已添加到我的表情")));
    co_return;
  }
  snack(failureText<StateError>(failure, withReason(QStringLiteral("添加失败：{p0}"), errorText(failure))));
}

int ChatActions::stickerRoom() const { return app::stickerRoom(*account_); }

QCoro::Task<void> ChatActions::addStickerFiles(QList<media::PickedMedia> files, QPointer<QObject> asking) {
  if (!asking) asking = this;
  co_await app::addStickerFiles(services_.state, services_.ui, account_, std::move(files), std::move(asking));
}

QCoro::Task<void> ChatActions::manageStickers(ChatSheets::StickerAdd add) {
  co_await services_.sheets.manageStickers(services_.state, account_, std::move(add));
}

QCoro::Task<void> ChatActions::download(models::Message message) {
  if (!message.media() || !saveTarget) co_return;
  QPointer<ChatActions> self(this);
  const MediaInfo media = *message.media();
  AppState& state = services_.state;
  const AccountPtr account = account_;
  const auto decrypted = [&state, account, media]() { return state.openMediaFile(account, media); };
  bool saved = false;
  std::exception_ptr failure;
  try {
    saved = co_await media::downloadChatMedia(decrypted, media.name, saveTarget);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (const std::optional<QString> outcome = media::saveOutcome(saved, failure)) snack(*outcome);
}

}  // namespace velaro::app
