pragma Singleton
import QtQml
import Sorvani.App

// The texts of the language in force: L10n.t("创建身份"),
// L10n.t("还有 {p0} 格没填", {p0: 3}). A binding that calls t reads the
// revision too, so it is evaluated again when the language changes.
QtObject {
    readonly property bool rightToLeft: TextLookup.rightToLeft

    function t(key, args) {
        TextLookup.revision;
        return TextLookup.t(key, args ?? {});
    }
}
