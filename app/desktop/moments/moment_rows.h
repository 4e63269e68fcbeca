#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include "models/accounts.h"

// How the moment screens hand pictures and faces to QML.
namespace velaro::app {

// A stored thumbnail as a data URL the QML Image decodes off the UI thread;
// empty without one.
QString momentThumbUrl(const QByteArray& thumb);
// The face of the account itself, a friend, or a stranger's letter, as the
// QML ChatAvatar takes it.
QVariantMap momentAvatar(const models::SubAccount& account, const QString& sid);
// A moment as a row of a list: id, author, avatar, name, own, text, time,
// likes, comments (counts), thumbs (up to four data URLs), extra (media
// beyond four), unsent (the undelivered line, or empty).
QVariantMap momentRow(const models::SubAccount& account, const models::Moment& moment, models::Time now);

}  // namespace velaro::app
