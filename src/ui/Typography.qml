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

    function make(pixelSize, weight) {
        const result = Qt.font({ family: "Roboto", pixelSize: pixelSize, weight: weight })
        // Only newer Qt versions let QML fonts carry a family list; where they do, the colour
        // emoji go right behind the text family so that emoji never come out monochrome.
        if ("families" in result)
            result.families = ["Roboto", "Noto Color Emoji", "Murvo Symbols"]
        return result
    }
}
