#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QStringList>
#include <optional>

#include "places/location_links.h"
#include "places/location_source.h"
#include "screens/kit/dialog_model.h"
#include "screens/location/location_map_controller.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// A received or sent place on the phone's page: its map with the pin, the
// user's own position when the device already knows it (looked up once,
// never asking), the name, address and coordinates, "在地图中打开" with its
// sheet of map applications and "复制坐标", and "分享". It closes with no
// result when the user goes back.
class LocationPageModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the location viewer")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString name READ name CONSTANT)
  Q_PROPERTY(QString address READ address CONSTANT)
  Q_PROPERTY(QString details READ details NOTIFY textsChanged)
  Q_PROPERTY(double latitude READ latitude CONSTANT)
  Q_PROPERTY(double longitude READ longitude CONSTANT)
  Q_PROPERTY(int mapSpanMeters READ mapSpanMeters CONSTANT)
  Q_PROPERTY(LocationMapController* mapController READ mapController CONSTANT)
  // The user's position, once known.
  Q_PROPERTY(bool hasMe READ hasMe NOTIFY changed)
  Q_PROPERTY(double meLatitude READ meLatitude NOTIFY changed)
  Q_PROPERTY(double meLongitude READ meLongitude NOTIFY changed)
  Q_PROPERTY(double meAccuracy READ meAccuracy NOTIFY changed)
  Q_PROPERTY(QString backTooltip READ backTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString placeTooltip READ placeTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString meTooltip READ meTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString openLabel READ openLabel NOTIFY textsChanged)
  Q_PROPERTY(QString shareLabel READ shareLabel NOTIFY textsChanged)
  // The sheet of "在地图中打开": one row per map application, then "复制坐标".
  Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY changed)
  Q_PROPERTY(QStringList sheetRows READ sheetRows NOTIFY textsChanged)

 public:
  struct Services {
    LocationSource& source;
    UiHost& ui;
    Clipboard& clipboard;
    UrlLauncher& launcher;
  };

  // Looks the user's position up at once; the services outlive the page,
  // the openers run on after it has closed.
  LocationPageModel(LocationInfo location, QList<MapOpener> openers, QString shareText, Services services,
                    QObject* parent);

  QString kind() const override { return QStringLiteral("mobile-location"); }
  QString title() const;
  QString name() const { return location_.name; }
  QString address() const { return location_.addr; }
  QString details() const;
  double latitude() const { return location_.lat; }
  double longitude() const { return location_.lng; }
  static int mapSpanMeters();
  LocationMapController* mapController() { return &map_; }
  bool hasMe() const { return me_.has_value(); }
  double meLatitude() const { return me_ ? me_->lat : 0; }
  double meLongitude() const { return me_ ? me_->lng : 0; }
  double meAccuracy() const { return me_ ? me_->accuracy : 0; }
  static QString backTooltip();
  static QString placeTooltip();
  static QString meTooltip();
  static QString openLabel();
  static QString shareLabel();
  bool sheetShown() const { return sheetShown_; }
  QStringList sheetRows() const;

  // "回到这个位置": the place at the page's first span.
  Q_INVOKABLE void showPlace();
  // "我的位置": the user's position at the zoom the user chose.
  Q_INVOKABLE void showMe();
  Q_INVOKABLE void openSheet();
  Q_INVOKABLE void closeSheet();
  // Closes the sheet first: a map application's row opens it ("无法打开地图"
  // when it cannot), the last row copies the coordinates ("已复制").
  Q_INVOKABLE void chooseSheetRow(int index);
  // The name, the address and the web map link go to the mail program; a
  // failure says nothing.
  Q_INVOKABLE void share();
  Q_INVOKABLE void close() { dismiss(); }

 signals:
  void changed();

 private:
  QCoro::Task<void> lookUpMe();

  LocationInfo location_;
  QList<MapOpener> openers_;
  QString shareText_;
  Services services_;
  LocationMapController map_;
  std::optional<LocationFix> me_;
  bool sheetShown_ = false;
};

}  // namespace velaro::app
