#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/link_preset.h"

// The optional parts of the group sends.
namespace velaro::app {

// An authorised link passed on: its authorisation and the link token of each
// recipient it was re-shared to.
struct GroupLinkGrant {
  LinkAuthInfo auth;
  QMap<QString, QByteArray> tokens;  // by recipient SID
};

struct GroupTextOptions {
  std::optional<CardInfo> card;
  // With link set and no linkAuth: the members the grant names get it.
  std::optional<GroupLinkGrant> granted;
  bool link = false;
  // A new authorisation for every other member; only with link set.
  std::optional<models::LinkAuthDraft> linkAuth;
  std::optional<LocationInfo> location;
  QList<QString> mentions;  // SIDs; non-members and repeats are dropped
  QString replyTo;
};

struct GroupFileOptions {
  std::int64_t durationMs = 0;
  QString replyTo;
  bool sticker = false;
};

}  // namespace velaro::app
