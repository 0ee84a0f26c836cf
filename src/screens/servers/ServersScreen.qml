import QtQuick
import Murvo

// "Server" in the narrow layout: the user's servers, joining one with an invite code (the app
// bar) and creating one (the button at the bottom).
Rectangle {
    id: root
    color: Theme.surface

    ServersScreenState {
        id: serversState
        onServerOpened: (serverId, name) => Navigation.push(Navigation.serverScreen, { serverId: serverId, name: name })
    }

    // Back from a server screen opened from here: the state knows whether the list reloads.
    // A screen destroyed meanwhile (the layout changed) reloads nothing.
    onVisibleChanged: if (visible) serversState.serverClosed()

    // What the refresh button does.
    RefreshShortcut { onActivated: serversState.load() }

    AppBar {
        id: bar
        width: parent.width
        title: "Server"
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTip: "Aggiorna"
            onClicked: serversState.load()
        }
        IconButton {
            objectName: "joinButton"
            iconName: "mail_outline"
            toolTip: "Entra con invito"
            onClicked: Dialogs.openFresh(joinDialog, root)
        }
    }

    Item {
        id: body
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        readonly property bool empty: serversState.servers.count === 0

        ProgressCircle {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            visible: serversState.loading && body.empty
            running: visible
        }

        ErrorView {
            objectName: "errorView"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !serversState.loading && serversState.errorText !== "" && body.empty
            text: serversState.errorText
            font: Typography.bodyLarge
            horizontalAlignment: Text.AlignHCenter
        }

        PlainText {
            objectName: "emptyText"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !serversState.loading && serversState.errorText === "" && body.empty
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Nessun server.\nCreane uno o entra con un invito."
            font: Typography.bodyLarge
            color: Theme.onSurfaceVariant
        }

        ListView {
            id: list
            objectName: "serverList"
            anchors.fill: parent
            visible: !body.empty
            model: serversState.servers
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragOverBounds
            // Room under the last row, so the floating button never hides it.
            footer: Item { width: 1; height: 88 }

            delegate: ListTile {
                required property int index
                required property string name
                required property string avatarLetter

                objectName: "serverRow" + index
                title: name
                leading: LetterAvatar { letter: avatarLetter }
                onClicked: serversState.open(index)
            }
        }

        PullToRefresh {
            objectName: "pullToRefresh"
            anchors.fill: list
            visible: list.visible
            target: list
            refreshing: serversState.loading
            onRefresh: serversState.load()
        }
    }

    Fab {
        objectName: "createButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        // The window's snackbar takes the bottom edge while it shows; the button steps aside
        // upwards.
        anchors.bottomMargin: Notices.shownHeight > 0 ? Notices.shownHeight + 32 : 16
        iconName: "add"
        toolTip: "Crea server"
        onClicked: Dialogs.openFresh(createDialog, root)
    }

    Component {
        id: createDialog
        AppDialog {
            objectName: "createDialog"
            title: "Crea server"
            confirmText: "Crea"
            contentItem: FloatingTextField {
                id: nameField
                objectName: "serverNameField"
                label: "Nome server"
                gapColor: Theme.surfaceContainerHigh
                focus: true
            }
            onAccepted: serversState.create(nameField.text.trim())
        }
    }

    Component {
        id: joinDialog
        AppDialog {
            objectName: "joinDialog"
            title: "Entra con invito"
            confirmText: "Entra"
            contentItem: FloatingTextField {
                id: codeField
                objectName: "inviteCodeField"
                label: "Codice invito"
                gapColor: Theme.surfaceContainerHigh
                inputMethodHints: Qt.ImhNoAutoUppercase
                focus: true
            }
            onAccepted: serversState.join(codeField.text.trim())
        }
    }
}
