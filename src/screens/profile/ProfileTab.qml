import QtQuick
import Murvo

// "Profilo": who is signed in, and the only way to sign out.
Rectangle {
    id: root
    color: Theme.surface

    ProfileTabState {
        id: profile
        onToLogin: Navigation.resetTo(Navigation.loginScreen)
    }

    AppBar {
        id: bar
        width: parent.width
        title: "Profilo"
        IconButton {
            objectName: "logoutButton"
            iconName: "logout"
            toolTip: "Esci"
            onClicked: profile.logout()
        }
    }

    Item {
        anchors { top: bar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        // Until the user arrives: a line while the load is on its way, or why it failed.
        PlainText {
            objectName: "profileStatus"
            visible: !profile.loaded && profile.errorText === ""
            anchors.centerIn: parent
            width: parent.width - 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Caricamento…"
            font: Typography.bodyMedium
            color: Theme.onSurface
        }
        ErrorView {
            objectName: "profileStatus"
            visible: !profile.loaded && profile.errorText !== ""
            anchors.centerIn: parent
            width: parent.width - 40
            text: profile.errorText
            horizontalAlignment: Text.AlignHCenter
        }

        Column {
            objectName: "profileDetails"
            visible: profile.loaded
            anchors.centerIn: parent
            width: parent.width - 40

            RoundedImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 36
                source: "qrc:/Murvo/assets/logo.png"
            }
            Item { width: 1; height: 12 }
            PlainText {
                objectName: "profileName"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: "@" + profile.username
                font: Typography.headlineSmall
                color: Theme.onSurface
            }
            PlainText {
                objectName: "profileLine"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: profile.email + " · " + profile.role
                font: Typography.bodyMedium
                color: Theme.onSurfaceVariant
            }
            Item { width: 1; height: 16 }
            PlainText {
                objectName: "profileNote"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Stesso account del portale web (" + AppInfo.host + ")."
                font: Typography.bodySmall
                color: Theme.onSurfaceVariant
            }
        }
    }
}
