#pragma once

#include "chat/open_link.h"
#include "chat_actions/album_pages.h"
#include "chat_actions/chat_sheets.h"
#include "chat_actions/viewer_actions.h"
#include "host_channels/host_channels.h"
#include "media/chat_file_saving.h"
#include "media/in_app_viewers.h"
#include "notes/note_viewer.h"
#include "places/location_links.h"
#include "places/location_viewer.h"
#include "preferences/secure_screen.h"
#include "runtime/clock.h"
#include "screens/cards/contact_card_viewer.h"
#include "screens/composer/composer_devices.h"
#include "screens/location/location_chooser.h"
#include "state/app_state.h"
#include "ui/clipboard.h"
#include "ui/save_file_dialog.h"

namespace velaro::app {

class LinkMetaCache;
class MessageMenuHost;

// What every conversation pane (a 1:1 chat, a group, a broadcast) works
// with; all outlive it.
struct PaneServices {
  AppState& state;
  Clock& clock;
  UiHost& ui;
  ChatSheets& sheets;
  media::MediaOutbox& outbox;
  MessageMenuHost* menus;  // none: bubbles open no message menu
  Clipboard& clipboard;
  HostChannels& channels;      // asked whether the media volume is muted
  SaveFileDialog& saveDialog;  // downloads, and files the system cannot open
  ComposerDevices* devices;    // the window's file picker and clipboard; none: the composer has neither
  UrlLauncher& browser;        // opens the addresses of messages and of the link list
  LinkMetaCache* linkMeta = nullptr;     // the previews' names and icons; none: no link list
  MediaViewerHost* viewer = nullptr;     // pictures and videos; none: they open no viewer
  AlbumPages* albums = nullptr;          // an album's own page; none: its tiles open the viewer
  media::InAppFileViewers* fileViewers = nullptr;  // PDF and text files the system cannot open
  SecureScreen* screen = nullptr;        // protected while opened burn messages show; none: never
  LocationViewer* locations = nullptr;   // received places; none: they open nothing
  LocationChooser* placePicker = nullptr;  // places to send; none: the composer offers none
  ContactCardViewer* cards = nullptr;    // contact cards in bubbles; none: they do not open
  notes::NoteViewer* notes = nullptr;    // notes someone sent; none: they show as files

  // Where downloads and files the system cannot open are saved.
  media::SaveTargetPicker saveTargetPicker() const;
};

}  // namespace velaro::app
