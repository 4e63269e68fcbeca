/*
 * Runs each content operation as a coroutine that catches what the awaited work throws, keeps it
 * in an exception_ptr and turns it into a snack bar text afterwards. The asking view is a QPointer
 * that is tested after the last await, so a view that has gone silences the outcome without
 * cutting the work short. Translation and transcription speak up only on failure, while adding a
 * sticker also confirms success.
 */
#include "chat_actions/content_actions.h"

#include <exception>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "media/relay_translator.h"
#include "media/speech_to_text.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The service's own explanation for its kind of failure, else the fallback.
template <class ServiceError>
QString failureText(const std::exception_ptr& failure, const QString& fallback) {
  // Rethrowing is how the type inside an exception_ptr can be inspected. The pointer must not be
  // null, so callers test it before they come here.
  try {
    std::rethrow_exception(failure);
  } catch (const ServiceError& refusal) {
    return refusal.message();
  } catch (...) {
    return fallback;
  }
}

void snack(UiHost& ui, const QString& text) { showSnack(ui, text); }

}  // namespace

QCoro::Task<void> translateMessage(AppState& state, UiHost& ui, QPointer<QObject> asking, AccountPtr account,
                                   ThreadPtr thread, models::Message message, QString text) {
  std::exception_ptr failure;
  try {
    co_await state.translate(std::move(account), std::move(thread), std::move(message), std::move(text));
  } catch (...) {
    failure = std::current_exception();
  }
  // Success shows no snack bar; only a failure is reported.
  if (failure && asking) {
    snack(ui, failureText<media::TranslateError>(failure, t(QStringLiteral("翻译失败，请稍后再试"))));
  }
}

QCoro::Task<void> transcribeMessage(AppState& state, UiHost& ui, QPointer<QObject> asking, AccountPtr account,
                                    ThreadPtr thread, models::Message message) {
  std::exception_ptr failure;
  try {
    co_await state.transcribe(std::move(account), std::move(thread), std::move(message));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && asking) snack(ui, failureText<media::SpeechError>(failure, t(QStringLiteral("转文字失败"))));
}

QCoro::Task<void> addStickerFromMessage(AppState& state, UiHost& ui, QPointer<QObject> asking,
                                        AccountPtr account, models::Message message) {
  if (!message.media()) co_return;
  // Copied out of the message, so the same description serves both the opening and the MIME type
  // below.
  const MediaInfo media = *message.media();
  std::exception_ptr failure;
  try {
    const QByteArray bytes = co_await state.openMedia(account, media);
    // Media without a MIME type is added as image/jpeg.
    const QString mime = media.mime.isEmpty() ? QStringLiteral("image/jpeg") : media.mime;
    co_await state.stickers().add(account, bytes, mime);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!asking) co_return;
  if (!failure) {
    snack(ui, t(QStringLiteral("已添加到我的表情")));
    co_return;
  }
  // The fallback is built up front: a StateError shows its own message, and any other exception
  // shows this text with the reason filled in.
  const QString reason = t(QStringLiteral("添加失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
  snack(ui, failureText<StateError>(failure, reason));
}

QCoro::Task<void> downloadMessageMedia(AppState& state, UiHost& ui, QPointer<QObject> asking,
                                       AccountPtr account, models::Message message,
                                       media::SaveTargetPicker saveTarget) {
  if (!message.media() || !saveTarget) co_return;
  const MediaInfo media = *message.media();
  // The lambda owns copies of the account and the media, so it does not depend on this function's
  // parameters; state is held by reference and must outlive the download.
  const auto decrypted = [&state, account, media]() { return state.openMediaFile(account, media); };
  bool saved = false;
  std::exception_ptr failure;
  try {
    saved = co_await media::downloadChatMedia(decrypted, media.name, saveTarget);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!asking) co_return;
  // When the download threw, saved is still false and failure is set, so both go to saveOutcome,
  // which may also answer that there is nothing to show.
  if (const std::optional<QString> outcome = media::saveOutcome(saved, failure)) snack(ui, *outcome);
}

}  // namespace velaro::app
