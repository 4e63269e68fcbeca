#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "chat/outbox_rows.h"
#include "chat_actions/message_options.h"
#include "media/media_outbox.h"

// The phone's form of an upload row: a framed picture with a progress ring
// over it, or an album of up to four tiles, and the sheet a tap opens.
namespace velaro::app {

// One tile (a single upload is one tile too), standing for one item or,
// the fourth of an album, for the rest.
struct PhoneOutboxTile {
  QStringList ids;  // the items it stands for, in queue order
  double width = 0;
  double height = 0;
  QByteArray thumb;  // empty: the placeholder
  bool video = false;
  double veil = 0.15;  // the black veil's opacity
  int more = 0;        // "+" and this many when above 0
  // The centred status of a tile of one item.
  bool failed = false;
  std::optional<double> progress;  // none: a spinning ring
  QString percent;                 // "37%", or empty without progress
  double statusSize = 0;
  // The corner marks of a tile of several: one still sending, one failed.
  bool sendingMark = false;
  bool failedMark = false;
};

struct PhoneOutboxLayout {
  QList<PhoneOutboxTile> tiles;
  double width = 0;
  double height = 0;
  bool album = false;
  QString label;  // "发送失败" or "发送中…", for screen readers
};

PhoneOutboxLayout phoneOutboxLayout(const chat::OutboxRow& row);
// For QML: width, height, album, label and tiles (each a map of its fields;
// progress -1 for none).
QVariantMap phoneOutboxMap(const PhoneOutboxLayout& layout);

// What a tap on a tile asks: for its failed items "retry" or "remove", or,
// when none failed, "outbox-cancel" to stop sending all of them.
struct PhoneOutboxMenu {
  QList<MessageAction> actions;
  QStringList ids;  // what the answer touches
};
PhoneOutboxMenu phoneOutboxMenu(const chat::OutboxRow& row, int tile);
// Runs the sheet's answer on the menu's items; anything else does nothing.
void runPhoneOutboxChoice(media::MediaOutbox& outbox, const PhoneOutboxMenu& menu, const QString& choice);

class MessageMenuHost;
// A tap on a tile of the row at the point: its sheet, whose answer runs
// while the list that asked still lives. Nothing when the tile asks nothing.
void askPhoneOutboxTile(QObject* list, MessageMenuHost& menus, media::MediaOutbox& outbox, const chat::OutboxRow& row,
                        int tile, QPointF at);

}  // namespace velaro::app
