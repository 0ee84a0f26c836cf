pragma Singleton
import QtQuick

// The type scale of the app. Views take whole fonts from here (font: Typography.bodyMedium)
// instead of setting sizes and weights one by one, so that every text of the same role matches.
QtObject {
    readonly property font displaySmall: make(36, Font.Normal)
    readonly property font headlineSmall: make(24, Font.Normal)
    readonly property font titleLarge: make(22, Font.Normal)
    readonly property font titleMedium: make(16, Font.Medium)
    readonly property font titleSmall: make(14, Font.Medium)
    readonly property font bodyLarge: make(16, Font.Normal)
    readonly property font bodyMedium: make(14, Font.Normal)
    readonly property font bodySmall: make(12, Font.Normal)
    readonly property font labelLarge: make(14, Font.Medium)
    readonly property font labelMedium: make(12, Font.Medium)
    readonly property font labelSmall: make(11, Font.Medium)

    // Every font made here names the text family alone: Qt 6.4's QML fonts cannot carry a
    // family list. The colour emoji and our symbols still come right behind it, glyph by glyph,
    // because start-up makes them the substitutes of the text family (app_fonts.cpp).
    function make(pixelSize, weight) {
        return Qt.font({ family: "Roboto", pixelSize: pixelSize, weight: weight })
    }
}
