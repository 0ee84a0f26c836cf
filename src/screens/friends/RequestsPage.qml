import QtQuick
import Murvo

// The requests page: those received, each to accept or decline, then those sent, each to
// cancel, under their two headings.
Item {
    id: page

    required property FriendsScreenState screenState

    Flickable {
        objectName: "requestsList"
        anchors.fill: parent
        contentHeight: requestColumn.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: requestColumn
            width: parent.width

            ListSubheader { objectName: "receivedHeading"; width: parent.width; text: "Ricevute" }
            Repeater {
                model: page.screenState.incoming
                ListTile {
                    id: received
                    required property int index
                    required title

                    objectName: "incomingRow" + index
                    width: requestColumn.width
                    interactive: false
                    IconButton {
                        objectName: "acceptButton"
                        iconName: "check"
                        toolTip: "Accetta"
                        onClicked: page.screenState.accept(received.index)
                    }
                    IconButton {
                        objectName: "declineButton"
                        iconName: "close"
                        toolTip: "Rifiuta"
                        onClicked: page.screenState.decline(received.index)
                    }
                }
            }
            ListSubheader { objectName: "sentHeading"; width: parent.width; text: "Inviate" }
            Repeater {
                model: page.screenState.outgoing
                ListTile {
                    id: sent
                    required property int index
                    required title

                    objectName: "outgoingRow" + index
                    width: requestColumn.width
                    interactive: false
                    TextButton {
                        objectName: "cancelButton"
                        text: "Annulla"
                        onClicked: page.screenState.cancel(sent.index)
                    }
                }
            }
        }
    }
}
