#pragma once

#include <QMap>
#include <QString>

#include "models/json_codec.h"

// What the composers of a sub-account's conversations hold unsent, by the
// conversation's draft key, kept on disk so that a crash loses none of it.
namespace velaro::app {

using ComposerDrafts = QMap<QString, QString>;

// The draft keys of a 1:1 chat (or one of its notice threads), a group and a broadcast.
QString chatDraftKey(const QString& sid, const QString& noticeId);
QString groupDraftKey(const QString& gid);
QString broadcastDraftKey(const QString& broadcastId);

models::Json composerDraftsToJson(const ComposerDrafts& drafts);
// An entry that does not read is skipped.
ComposerDrafts composerDraftsFromJson(const models::Json& json);

}  // namespace velaro::app
