#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <optional>

#include "models/accounts.h"
#include "models/link_preset.h"

// The link composer's memory: the root tokens used, newest first, with their
// lifetimes, and the links shared recently; and the per-recipient token of an
// authorised link.
namespace velaro::app {

inline constexpr qsizetype maxRootTokens = 20;
inline constexpr qsizetype maxLinkPresets = 30;

// Puts the token first with its lifetime in whole seconds; lifetimes of
// tokens that fell off the list go with them.
void rememberRootToken(models::SubAccount& account, const QString& root, models::Duration life);
// Puts the preset first (once), in place of the replaced one when given.
void rememberLinkPreset(QList<models::LinkPreset>& history, const models::LinkPreset& preset,
                        const std::optional<models::LinkPreset>& replaced);
// Whether it was there.
bool forgetLinkPreset(QList<models::LinkPreset>& history, const models::LinkPreset& preset);

// HMAC-SHA256 keyed with the root token over the recipient's SID, a line
// break and the expiry.
QByteArray linkGenToken(const QString& root, const QString& recipientSid, std::int64_t exp);

}  // namespace velaro::app
