import QtQuick
import Sorvani.App

// Follows the name of a broadcast or of a notice thread.
KindTag {
    label: L10n.t("通知")
}
