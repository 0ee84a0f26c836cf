import QtQuick
import QtQml.Models
import Murvo

// One server, full window: its channels and its members on two pages that a tap on a tab or
// a swipe switches; from here a channel opens, a channel is made, an invite code is made and
// the server is left.
Rectangle {
    id: root

    required property var serverId
    // Shown until the server's own name arrives; may be empty.
    required property string name

    color: Theme.surface

    ServerScreenState {
        id: serverState
        serverId: root.serverId
        name: root.name
        onInviteReady: code => Dialogs.openFresh(inviteDialog, root, { code: code })
        onLeft: root.close()
        onMemberSheetReady: (memberId, username) => Dialogs.openFresh(memberSheet, root, { memberId: memberId, username: username })
    }

    // What a pull on either page does, for the keyboard.
    RefreshShortcut { onActivated: serverState.load() }

    AppBar {
        id: bar
        width: parent.width
        title: serverState.title
        backVisible: root.ScreenStack.index > 0
        onBackClicked: root.ScreenStack.view.pop()
        IconButton {
            objectName: "inviteButton"
            iconName: "mail_outline"
            toolTip: "Invita"
            onClicked: serverState.invite()
        }
        IconButton {
            objectName: "leaveButton"
            iconName: "exit_to_app"
            toolTip: "Esci"
            onClicked: Dialogs.openFresh(leaveDialog, root)
        }
    }

    PrimaryTabs {
        id: tabs
        objectName: "serverTabs"
        anchors.top: bar.bottom
        width: parent.width
        model: ["Canali", "Membri"]
        currentIndex: pager.currentIndex
        onActivated: index => pager.currentIndex = index
    }

    Item {
        id: body
        anchors { top: tabs.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        ErrorView {
            objectName: "errorView"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: serverState.errorText !== "" && !serverState.hasDetail
            text: serverState.errorText
            font: Typography.bodyLarge
            horizontalAlignment: Text.AlignHCenter
        }

        ProgressCircle {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            visible: serverState.errorText === "" && !serverState.hasDetail
            running: visible
        }

        // The two pages side by side; a swipe settles on one of them.
        ListView {
            id: pager
            objectName: "pager"
            anchors.fill: parent
            visible: serverState.hasDetail
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 250
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // Only a page at least partly in sight is shown: the other one stays out of the Tab
            // order and of what a screen reader reads, as it is out of sight for everyone else.
            function inView(page) {
                return page.x + page.width > contentX + 1 && page.x < contentX + width - 1
            }

            model: ObjectModel {
                ChannelListPage {
                    objectName: "channelsPage"
                    width: pager.width
                    height: pager.height
                    visible: pager.inView(this)
                    rows: serverState.channels
                    refreshing: serverState.loading
                    onRefresh: serverState.load()
                    onNewChannel: Dialogs.openFresh(newChannelDialog, root)
                    onOpenChannel: (channelId, name) => Navigation.push(Navigation.channelScreen, { channelId: channelId, name: name })
                }
                MembersPage {
                    objectName: "membersPage"
                    width: pager.width
                    height: pager.height
                    visible: pager.inView(this)
                    rows: serverState.members
                    refreshing: serverState.loading
                    onRefresh: serverState.load()
                    onMemberTapped: index => serverState.openMemberSheet(index)
                }
            }
        }
    }

    // Back to the screen that opened this one, from wherever the stack stands above it.
    function close() {
        const stack = root.ScreenStack.view
        const index = root.ScreenStack.index
        if (stack && index > 0)
            stack.pop(stack.get(index - 1))
    }

    Component {
        id: newChannelDialog
        AppDialog {
            objectName: "newChannelDialog"
            title: "Nuovo canale testuale"
            confirmText: "Crea"
            contentItem: FloatingTextField {
                id: channelNameField
                objectName: "channelNameField"
                label: "Nome (a-z 0-9 _ -)"
                placeholderText: "generale-2"
                gapColor: Theme.surfaceContainerHigh
                inputMethodHints: Qt.ImhNoAutoUppercase
                focus: true
            }
            onAccepted: serverState.createChannel(channelNameField.text.trim())
        }
    }

    Component {
        id: inviteDialog
        AppDialog {
            id: dialog
            objectName: "inviteDialog"
            property string code
            title: "Codice invito"
            // Selectable, so that it can be copied.
            contentItem: PlainTextArea {
                objectName: "inviteCode"
                // Read as what it is; the code itself is its text.
                Accessible.name: dialog.title
                text: dialog.code
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Typography.bodyLarge
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
            }
            footer: Item {
                implicitHeight: 76
                FilledButton {
                    objectName: "dialogConfirm"
                    anchors.right: parent.right
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: "OK"
                    onClicked: dialog.accept()
                }
            }
        }
    }

    Component {
        id: leaveDialog
        AppDialog {
            objectName: "leaveDialog"
            title: "Uscire dal server?"
            confirmText: "Esci"
            onAccepted: serverState.leave()
        }
    }

    Component {
        id: memberSheet
        MemberSheet {
            objectName: "memberSheet"
            roles: serverState.roles
            onAssignPressed: (memberId, roleId) => serverState.assignRole(memberId, roleId)
            onKickPressed: memberId => serverState.kick(memberId)
            onBanPressed: memberId => serverState.ban(memberId)
        }
    }
}
