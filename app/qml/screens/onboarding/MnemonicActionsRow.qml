import QtQuick
import Sorvani.App

// Copy and save-as-image of shown recovery words; both disabled without
// words to act on.
Row {
    id: row
    required property MnemonicActions actions  // or null
    spacing: 10
    ActionButton {
        objectName: "mnemonic-copy"
        icon: "📋"; label: L10n.t("复制")
        enabled: row.actions !== null
        opacity: enabled ? 1 : 0.4
        onTapped: row.actions.copy()
    }
    ActionButton {
        objectName: "mnemonic-save"
        icon: "🖼"; label: L10n.t("另存为图片")
        enabled: row.actions !== null && !row.actions.saving
        opacity: row.actions !== null ? 1 : 0.4
        onTapped: row.actions.save()
    }
}
