#pragma once

#include <QObject>
#include <QPointer>

#include "call_screens/call_page.h"
#include "call_screens/call_page_services.h"
#include "runtime/clock.h"
#include "services/calls/call_device.h"
#include "services/calls/qt_media_devices.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What the window's 1:1 and group call layers share: one page at a time,
// marked open in the call guards while it shows; the bubble of a minimised
// call, whose label ticks every second until the call ends; and the page
// that opens by itself when the service holds a call that wants one.
namespace velaro::app {

class CallPageLayer : public QObject {
  Q_OBJECT
  // The open page, or none.
  Q_PROPERTY(velaro::app::calls::CallPage* page READ page NOTIFY changed)
  Q_PROPERTY(bool minimized READ minimized NOTIFY changed)
  Q_PROPERTY(bool bubbleVideo READ bubbleVideo NOTIFY changed)
  // Read again every second while the bubble shows.
  Q_PROPERTY(QString bubbleLabel READ bubbleLabel NOTIFY changed)

 public:
  ~CallPageLayer() override;

  calls::CallPage* page() const { return page_; }
  bool minimized() const { return minimized_; }
  virtual bool bubbleVideo() const = 0;
  virtual QString bubbleLabel() const = 0;
  // Brings the minimised call's page back.
  Q_INVOKABLE void restore() { openCurrent(); }

 signals:
  void changed();

 protected:
  // How the call guards mark this layer's kind of page open.
  struct PageMark {
    bool (*isOpen)(const AppState& state);
    void (*setOpen)(const AppState& state, bool open);
  };

  CallPageLayer(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device, PageMark mark,
                QObject* parent);

  // No page of this kind is open or opening.
  bool canOpen() const { return !mark_.isOpen(state_); }
  // Shows the new page until it asks to close; the bubble goes.
  void show(calls::CallPage* page);
  // After every change of the service's call.
  void callChanged();
  // What this layer's page works with, over its kind of call service.
  template <typename Service>
  calls::CallPageServices<Service> pageServices(Service& calls, calls::RoomCallPages& rooms) {
    return {.state = state_,
            .calls = calls,
            .device = device_,
            .ui = ui_,
            .clock = clock_,
            .rooms = rooms,
            .mediaDevices = mediaDevices_};
  }

  // The call has not ended: the bubble stays.
  virtual bool callLive() const = 0;
  // The service holds a call that wants a page nobody opened.
  virtual bool callWantsPage() const = 0;
  // Opens the page of the service's call, when there is a service.
  virtual void openCurrent() = 0;

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  calls::CallDevice& device_;
  calls::QtMediaDevices mediaDevices_;

 private:
  void pageClosed(bool minimized);

  PageMark mark_;
  QPointer<calls::CallPage> page_;
  bool minimized_ = false;
  Timer opening_;
  Timer bubbleTicker_;
};

}  // namespace velaro::app
