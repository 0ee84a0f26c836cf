pragma Singleton
import QtQuick

// The navigation stack's three moves, for views that are not direct entries of the stack (a
// section inside the home screen) as much as for those that are. Screens are named by the
// properties below and nothing else: a misspelt name is undefined and refused here, and a
// test checks that every name leads to a view of the module. (Components of the screens'
// types cannot live here: the screens use this singleton, and the loader would see a cycle.)
QtObject {
    property Item stack: null

    readonly property url gate: Qt.resolvedUrl("Gate.qml")
    readonly property url loginScreen: Qt.resolvedUrl("LoginScreen.qml")
    readonly property url registerScreen: Qt.resolvedUrl("RegisterScreen.qml")
    readonly property url homeScreen: Qt.resolvedUrl("HomeScreen.qml")
    readonly property url chatScreen: Qt.resolvedUrl("ChatScreen.qml")
    readonly property url serverScreen: Qt.resolvedUrl("ServerScreen.qml")
    readonly property url channelScreen: Qt.resolvedUrl("ServerChannelScreen.qml")
    readonly property var screens: [gate, loginScreen, registerScreen, homeScreen, chatScreen, serverScreen, channelScreen]

    // The screens loaded ahead by prepare(), held so that their types stay loaded.
    property var prepared: ({})

    // Loads a screen's types in the background (nothing is made or shown), so that opening it
    // later waits only for its objects: the home screen while the user types on the login
    // screen, or while the gate checks a stored session with the service.
    function prepare(screen) {
        const url = checked(screen)
        if (!prepared[url])
            prepared[url] = Qt.createComponent(url, Component.Asynchronous)
    }

    // Opens a screen on top; its back arrow returns.
    function push(screen, properties) {
        stack.push(checked(screen), properties || {})
    }

    // Puts a screen in the place of the given entry (sign-in replaces the gate or the login
    // screen); entries below it stay.
    function replace(entry, screen, properties) {
        stack.replace(entry, checked(screen), properties || {})
    }

    // Empties the stack and leaves one screen (registration, sign-out).
    function resetTo(screen, properties) {
        stack.clear()
        stack.push(checked(screen), properties || {})
    }

    // Escape on a screen opened on top of another: what its back arrow does (each screen pops
    // itself), when it shows one. True when it went back; on the root screen, or a screen
    // without the arrow, nothing happens.
    function back() {
        if (!stack || stack.depth < 2)
            return false
        const arrow = visibleBackArrow(stack.currentItem)
        if (!arrow)
            return false
        arrow.clicked()
        return true
    }

    // The app bar's back arrow of a screen, while it shows.
    function visibleBackArrow(item) {
        if (!item || !item.visible)
            return null
        if (item.objectName === "backButton")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = visibleBackArrow(item.children[i])
            if (found)
                return found
        }
        return null
    }

    function checked(screen) {
        if (!screens.some(known => known === screen))
            throw new TypeError("Navigation: not a screen: " + screen)
        return screen
    }
}
