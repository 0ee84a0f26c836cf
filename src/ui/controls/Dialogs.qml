pragma Singleton
import QtQuick

// Dialogs and sheets that start afresh at each opening: made from their component when opened
// and gone once closed, so a field never shows what was typed the last time.
QtObject {
    // Opens a new popup of `component` over `parent`, with the given properties; it destroys
    // itself when closed.
    function openFresh(component, parent, properties) {
        const popup = component.createObject(parent, properties || {})
        popup.closed.connect(popup.destroy)
        popup.open()
        return popup
    }
}
