/*
 * Turns speech error kinds into the Chinese text users see, and implements speech-to-text for
 * systems without it.
 */
#include "media/speech_to_text.h"

namespace velaro::app::media {
namespace {

QString speechText(SpeechError::Kind kind) {
  switch (kind) {
    case SpeechError::Kind::unsupported:
      return QStringLiteral("当前系统不支持语音转文字");
    case SpeechError::Kind::denied:
      return QStringLiteral("没有语音识别权限，请到系统设置中开启");
    case SpeechError::Kind::language:
      return QStringLiteral("不支持当前语言，或没有下载离线语音包，请到系统设置中下载");
    case SpeechError::Kind::noSpeech:
      return QStringLiteral("未识别到内容");
    case SpeechError::Kind::failed:
      break;
  }
  // Shared by failed and any value outside the enumerators.
  return QStringLiteral("转文字失败");
}

}  // namespace

SpeechError::SpeechError(Kind kind) : BindingsFailure("SpeechError", speechText(kind)), kind_(kind) {}

QCoro::Task<bool> NoSpeechToText::supported() { co_return false; }

QCoro::Task<QString> NoSpeechToText::transcribe(QString, QString) {
  throw SpeechError(SpeechError::Kind::unsupported);
  // Never reached, but it makes this a coroutine: the error is stored in the task and rethrown
  // when awaited.
  co_return {};
}

}  // namespace velaro::app::media
