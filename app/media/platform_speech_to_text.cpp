/*
 * Asks the host over a method channel whether it can recognise speech and has it transcribe a
 * file. Host failures become SpeechError kinds in two steps: codeOf() cuts the code out of the
 * message and kindOfCode() maps it. supported() remembers its answer; transcribe() does not
 * consult it and finds a lacking channel by itself.
 */
#include "media/platform_speech_to_text.h"

#include <QVariantMap>
#include <exception>

#include "runtime/log.h"

namespace velaro::app::media {
namespace {

const QString kSpeechChannel = QStringLiteral("sorvani/stt");

// The host reports its failure code as the message, or as the message's
// head before a ": " and a detail ("failed: bad_args").
QString codeOf(const HostPlatformError& failure) {
  // A message without a colon is a single section and comes back whole, so "denied" stays
  // "denied".
  return QString::fromStdString(failure.what()).section(QLatin1Char(':'), 0, 0).trimmed();
}

}  // namespace

SpeechError::Kind PlatformSpeechToText::kindOfCode(const QString& code) {
  using Kind = SpeechError::Kind;
  // The comparison is case-sensitive: "noSpeech" matches, "nospeech" ends as failed.
  if (code == u"unsupported") return Kind::unsupported;
  if (code == u"denied") return Kind::denied;
  if (code == u"language") return Kind::language;
  if (code == u"noSpeech") return Kind::noSpeech;
  return Kind::failed;
}

QCoro::Task<bool> PlatformSpeechToText::supported() {
  // Tests whether an answer is held, not its value, so a remembered false also saves the call.
  if (supported_) co_return *supported_;
  bool answer = false;
  try {
    const QVariant reply = co_await channels_.channel(kSpeechChannel).invokeMethod(QStringLiteral("supported"), {});
    answer = reply.isValid() && reply.toBool();
  } catch (const MissingChannelImplementation&) {
    answer = false;
  } catch (const HostPlatformError& failure) {
    qDebug().noquote() << QStringLiteral("stt supported: ") + QString::fromStdString(failure.what());
    answer = false;
  }
  // An exception of another type skips this line, so the next call asks the host again.
  supported_ = answer;
  co_return answer;
}

QCoro::Task<QString> PlatformSpeechToText::transcribe(QString path, QString locale) {
  const QVariantMap arguments{{QStringLiteral("path"), path}, {QStringLiteral("locale"), locale}};
  // Carries the kind out of the handlers, so SpeechError is thrown once the host's exception is
  // done with.
  std::optional<SpeechError::Kind> refused;
  QVariant reply;
  try {
    reply = co_await channels_.channel(kSpeechChannel).invokeMethod(QStringLiteral("transcribe"), arguments);
  } catch (const MissingChannelImplementation&) {
    refused = SpeechError::Kind::unsupported;
  } catch (const HostPlatformError& failure) {
    refused = kindOfCode(codeOf(failure));
  }
  if (refused) throw SpeechError(*refused);
  // A reply without a value gives an empty text, not an error.
  co_return reply.isValid() ? reply.toString() : QString();
}

}  // namespace velaro::app::media
