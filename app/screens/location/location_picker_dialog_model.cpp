/*
 * Wires a LocationPicker into a dialog. The picker's changes are passed on as this model's own
 * signal, its map moves go to the map controller, and its place lists become title and subtitle
 * rows for QML. The constructor makes the connections and then opens the picker. Later each send
 * method takes a choice from the picker's current state, and a valid one closes the dialog through
 * send().
 */
#include "screens/location/location_picker_dialog_model.h"

#include <QGuiApplication>
#include <QVariantMap>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QVariantList pickerPlaceRows(const QList<Place>& places) {
  QVariantList rows;
  for (const Place& place : places) {
    rows.append(QVariantMap{{QStringLiteral("title"), LocationPicker::placeTitle(place)},
                            {QStringLiteral("subtitle"), LocationPicker::placeSubtitle(place)}});
  }
  return rows;
}

}  // namespace

LocationPickerDialogModel::LocationPickerDialogModel(LocationSource& source, PlacesService& places, Clock& clock,
                                                     QObject* parent, Form form)
    : DialogModel(parent), form_(form), picker_(source, places, clock) {
  connect(&picker_, &LocationPicker::changed, this, &LocationPickerDialogModel::changed);
  connect(&picker_, &LocationPicker::mapMoveRequested, this,
          [this](double lat, double lng, double meters) { map_.moveTo(lat, lng, meters); });
  // The cast gives null when the application object is not a QGuiApplication; the picker then gets
  // no resumed() calls from here.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) picker_.resumed();
    });
  }
  // Opened last, so that a change or a map move signalled while opening already finds the
  // connections above.
  picker_.open();
}

QString LocationPickerDialogModel::title() { return t(QStringLiteral("发送位置")); }

QString LocationPickerDialogModel::searchHint() { return t(QStringLiteral("搜索地点")); }

QString LocationPickerDialogModel::closeTooltip() { return t(QStringLiteral("关闭")); }

QString LocationPickerDialogModel::locateTooltip() { return t(QStringLiteral("回到我的位置")); }

QString LocationPickerDialogModel::nearbyTitle() { return t(QStringLiteral("附近地点")); }

QString LocationPickerDialogModel::noResultsText() { return t(QStringLiteral("没有找到地点")); }

QString LocationPickerDialogModel::searchTooltip() const {
  return searching() ? t(QStringLiteral("关闭")) : t(QStringLiteral("搜索"));
}

QVariantList LocationPickerDialogModel::nearby() const { return pickerPlaceRows(picker_.nearby()); }

QVariantList LocationPickerDialogModel::results() const {
  // No results and an empty result list look the same here; resultsShown() tells them apart.
  return picker_.results() ? pickerPlaceRows(*picker_.results()) : QVariantList();
}

void LocationPickerDialogModel::sendFirstRow() {
  if (const std::optional<LocationInfo> chosen = picker_.firstRowChoice()) send(*chosen);
}

void LocationPickerDialogModel::sendNearby(int index) {
  // The index comes from QML, so it is checked against the list as it is now: with 3 places, 0 to
  // 2 send and -1 or 3 do nothing.
  if (index >= 0 && index < picker_.nearby().size()) send(LocationPicker::placeChoice(picker_.nearby()[index]));
}

void LocationPickerDialogModel::sendResult(int index) {
  const std::optional<QList<Place>>& results = picker_.results();
  // The optional is tested first, because without results there is no list to take a size from.
  if (results && index >= 0 && index < results->size()) send(LocationPicker::placeChoice(results->at(index)));
}

void LocationPickerDialogModel::send(const LocationInfo& chosen) { finish(QVariant::fromValue(chosen)); }

}  // namespace velaro::app

#include "moc_location_picker_dialog_model.cpp"
