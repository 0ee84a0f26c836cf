import QtQuick
import Murvo

// What can be done to one member: give a role, kick, ban. Each action closes the sheet before
// it is sent, and none asks first; the service decides whether the user may.
BottomSheet {
    id: sheet

    required property var memberId
    required property string username
    // The roles the member can be given: roleId and name.
    required property var roles

    signal assignPressed(var memberId, var roleId)
    signal kickPressed(var memberId)
    signal banPressed(var memberId)

    // For a screen reader: the sheet is about this member, the drop-down chooses a role.
    title: "@" + sheet.username

    PlainText {
        objectName: "memberSheetTitle"
        // The sheet itself is named after the member.
        Accessible.ignored: true
        width: parent.width
        text: "@" + sheet.username
        font: Typography.titleMedium
        color: Theme.onSurface
        elide: Text.ElideRight
    }

    DropDownMenu {
        id: roleMenu
        objectName: "roleDropDown"
        width: parent.width
        model: sheet.roles
        textRole: "name"
        valueRole: "roleId"
        label: "Ruolo"
    }

    // Three actions with equal room before, between and after them.
    Item {
        id: actions
        width: parent.width
        height: 40
        readonly property real gap: Math.max(0, (width - assign.width - kick.width - ban.width) / 4)

        TextButton {
            id: assign
            objectName: "assignButton"
            x: actions.gap
            text: "Assegna"
            enabled: roleMenu.currentIndex >= 0
            onClicked: {
                const roleId = roleMenu.currentValue
                sheet.close()
                sheet.assignPressed(sheet.memberId, roleId)
            }
        }
        TextButton {
            id: kick
            objectName: "kickButton"
            x: assign.x + assign.width + actions.gap
            text: "Espelli"
            onClicked: {
                sheet.close()
                sheet.kickPressed(sheet.memberId)
            }
        }
        TextButton {
            id: ban
            objectName: "banButton"
            x: kick.x + kick.width + actions.gap
            text: "Banna"
            labelColor: Theme.error
            onClicked: {
                sheet.close()
                sheet.banPressed(sheet.memberId)
            }
        }
    }
}
