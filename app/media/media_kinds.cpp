/*
 * Sorts media by text alone: a MIME type by its prefix, and a file name by its last extension
 * through a fixed table, without looking at the bytes.
 */
#include "media/media_kinds.h"

#include <QHash>

namespace velaro::app {
namespace {

// Built on the first call and shared from then on. Keys must be lower case and without a dot,
// because guessMime looks them up in that form.
const QHash<QString, QString>& mimeByExtension() {
  static const QHash<QString, QString> table = [] {
    const std::pair<const char*, const char*> rows[] = {
        {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},        {"png", "image/png"},
        {"gif", "image/gif"},        {"webp", "image/webp"},        {"bmp", "image/bmp"},
        {"heic", "image/heic"},      {"mp4", "video/mp4"},          {"m4v", "video/mp4"},
        {"mov", "video/quicktime"},  {"webm", "video/webm"},        {"mkv", "video/x-matroska"},
        {"avi", "video/x-msvideo"},  {"3gp", "video/3gpp"},         {"3g2", "video/3gpp2"},
        {"mpg", "video/mpeg"},       {"mpeg", "video/mpeg"},        {"wmv", "video/x-ms-wmv"},
        {"flv", "video/x-flv"},      {"ts", "video/mp2t"},          {"mts", "video/mp2t"},
        {"m2ts", "video/mp2t"},      {"mp3", "audio/mpeg"},         {"m4a", "audio/mp4"},
        {"aac", "audio/aac"},        {"wav", "audio/wav"},          {"ogg", "audio/ogg"},
        {"opus", "audio/ogg"},       {"flac", "audio/flac"},        {"aif", "audio/aiff"},
        {"aiff", "audio/aiff"},      {"caf", "audio/x-caf"},        {"amr", "audio/amr"},
        {"wma", "audio/x-ms-wma"},   {"pdf", "application/pdf"},    {"txt", "text/plain"},
        {"zip", "application/zip"},
    };
    QHash<QString, QString> out;
    for (const auto& [extension, mime] : rows) out.insert(QLatin1String(extension), QLatin1String(mime));
    return out;
  }();
  return table;
}

}  // namespace

QString mediaKind(const QString& mime) {
  const QString lower = mime.toLower();
  for (const char* kind : {"image", "video", "audio"}) {
    // The slash is part of the match: "IMAGE/PNG" gives "image", while a bare "image" falls
    // through to "file".
    if (lower.startsWith(QLatin1String(kind) + QLatin1Char('/'))) return QLatin1String(kind);
  }
  return QStringLiteral("file");
}

// Just the part after the last dot counts: "Clip.final.MOV" looks up "mov" and gives
// "video/quicktime". A name without a dot, or ending in one, has no extension to find and gets the
// default.
QString guessMime(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
  return mimeByExtension().value(extension, QStringLiteral("application/octet-stream"));
}

}  // namespace velaro::app
