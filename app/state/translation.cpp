/*
 * Takes a translation or transcription from the request to the stored message. The two public
 * methods turn away unfit requests, mark the message busy and keep a failure until cleanup is
 * done. The run functions wait for the service, check the answer and hand it to replaceMessage,
 * which updates the chat and its log.
 */
#include <QDir>
#include <QFileInfo>

#include "l10n/localisation.h"
#include "media/blob_relay_translator.h"
#include "state/app_state.h"

// Translating a message and transcribing a voice message, one request per
// message at a time. The message is looked up again after the long wait, so
// one recalled, edited or deleted meanwhile never gets a stale result.
namespace velaro::app {
namespace {

QString translationTarget(Lang lang) {
  switch (lang) {
    case Lang::hans:
      return QStringLiteral("zh-CN");
    case Lang::hant:
      return QStringLiteral("zh-TW");
    default:
      return langCode(lang);
  }
}

// Only English differs from the translation codes: en gives en-US, while hans still gives zh-CN.
QString transcriptionLocale(Lang lang) {
  if (lang == Lang::en) return QStringLiteral("en-US");
  return translationTarget(lang);
}

// Returns a copy, because a pointer into the thread would not be sure to hold across the awaits
// that follow.
std::optional<models::Message> byId(const models::Thread& thread, const QString& id) {
  const models::Message* found = thread.find(id);
  return found ? std::optional(*found) : std::nullopt;
}

// Two messages without media count as the same; one with and one without do not.
bool sameMedia(const models::Message& a, const models::Message& b) {
  return a.media().has_value() == b.media().has_value() && (!a.media() || a.media()->url == b.media()->url);
}

// Takes the id out of the busy set when the request ends, however it ends.
class BusyMark {
 public:
  // Keeps references to the state and the set, so both must outlive the mark.
  BusyMark(AppState& state, QSet<QString>& busy, QString id) : state_(state), busy_(busy), id_(std::move(id)) {
    busy_.insert(id_);
    state_.notifyListeners();
  }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;
  ~BusyMark() {
    // Removed before listeners are told, so that they find the message no longer busy.
    busy_.remove(id_);
    state_.notifyListeners();
  }

 private:
  AppState& state_;
  QSet<QString>& busy_;
  QString id_;
};

QCoro::Task<void> runTranslation(AppState& state, AccountPtr account, ThreadPtr thread, models::Message asked,
                                 QString text) {
  // Read once before the wait, so a language switch meanwhile does not change what the answer is
  // checked against.
  const QString target = translationTarget(currentLang());
  QCoro::Task<Translation> translating = state.translator().translate(account, text, target);
  const Translation result = co_await std::move(translating);
  const QString sent = text.left(media::kMaxTranslatedChars).trimmed();
  // Either sign is enough: the reported source is the target language, or the text came back
  // unchanged. A text over the length limit is compared by its first part.
  if (media::sameLanguage(result.source, target) || result.text.trimmed() == sent) {
    throw media::TranslateError(media::TranslateError::Kind::sameLanguage);
  }
  const std::optional<models::Message> now = byId(*thread, asked.id());
  // A message that changed meanwhile ends the request without an error.
  if (!now || !now->canTranslate() || now->translatableText() != asked.translatableText()) co_return;
  co_await state.replaceMessage(account, thread, *now, now->withTranslation(result.text));
}

QCoro::Task<void> runTranscription(AppState& state, AccountPtr account, ThreadPtr thread, models::Message asked,
                                   media::SpeechToText& speech, QString& folder) {
  // Asked before the media is opened, so an unsupported device leaves no folder to clean up.
  if (!co_await speech.supported()) throw media::SpeechError(media::SpeechError::Kind::unsupported);
  const QString path = co_await state.openMediaFile(account, *asked.media());
  // Handed to the caller before transcription starts, so the folder can be removed even if that
  // throws.
  folder = QFileInfo(path).path();
  const QString text = (co_await speech.transcribe(path, transcriptionLocale(currentLang()))).trimmed();
  const std::optional<models::Message> now = byId(*thread, asked.id());
  // This comes before the empty check, so a message already gone does not raise a noSpeech error.
  if (!now || !now->canTranscribe() || !sameMedia(*now, asked)) co_return;
  if (text.isEmpty()) throw media::SpeechError(media::SpeechError::Kind::noSpeech);
  co_await state.replaceMessage(account, thread, *now, now->withTranscript(text));
}

}  // namespace

QCoro::Task<void> AppState::translate(AccountPtr account, ThreadPtr thread, models::Message message, QString text) {
  if (!message.canTranslate() || translating_.contains(message.id())) co_return;
  std::exception_ptr failure;
  {
    // The inner scope ends before the rethrow, so the busy mark is gone when the caller sees the
    // failure.
    const BusyMark busy(*this, translating_, message.id());
    try {
      co_await runTranslation(*this, std::move(account), std::move(thread), message, std::move(text));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppState::transcribe(AccountPtr account, ThreadPtr thread, models::Message message) {
  if (!message.canTranscribe() || transcribing_.contains(message.id())) co_return;
  std::exception_ptr failure;
  {
    const BusyMark busy(*this, transcribing_, message.id());
    QString folder;
    try {
      co_await runTranscription(*this, std::move(account), std::move(thread), message, *speech_, folder);
    } catch (...) {
      failure = std::current_exception();
    }
    // This deletes the whole folder around the file, so openMediaFile must return a path in a
    // folder that holds nothing else of use. The name is still empty if opening the file failed.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velaro::app
