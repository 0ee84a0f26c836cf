import QtQuick
import QtQuick.Templates as T
import Murvo

// The message view of the desktop workspaces: one conversation in the desktop palette, runs of
// one author grouped under one avatar, and a composer with an emoji tray. The caller gives the
// conversation (a thread or a channel) and replaces the whole pane for another one; the
// message feed does the loading, polling, sending and deleting.
Rectangle {
    id: pane

    property string title
    property string topic
    property string me
    property Conversation conversation

    readonly property alias feed: feed
    readonly property alias messageList: list
    property bool emojiTrayOpen: false

    readonly property var emojis: [
        "\u{1F600}", "\u{1F601}", "\u{1F602}", "\u{1F923}", "\u{1F60A}", "\u{1F60D}", "\u{1F60E}", "\u{1F914}",
        "\u{1F634}", "\u{1F62D}", "\u{1F621}", "\u{1F44D}", "\u{1F44E}", "\u{1F44F}", "\u{1F64F}", "\u{1F4AA}",
        "\u{1F525}", "\u2728", "\u{1F389}", "\u2764\uFE0F", "\u{1F4AF}", "\u{1F440}", "\u{1F91D}", "\u{1F680}"
    ]

    color: Desk.chat

    MessageFeed {
        id: feed
        conversation: pane.conversation
        me: pane.me
        missingAuthor: "?"
        identityFromService: false
        reportsLoadErrors: false
        onSent: pane.emojiTrayOpen = false
        onActionFailed: message => snackbar.show(message)
        onJumpToEnd: pane.jumpPending = true
        // The composer field follows the draft when the feed changes it (emptied after a send,
        // an emoji added at the end); the caret goes to the end, where the change was.
        onDraftChanged: {
            if (field.text !== draft) {
                field.text = draft
                field.cursorPosition = field.length
            }
        }
    }

    // The same conversation under a new title: start again from an empty list. The first
    // value is not a change; the feed starts by itself once the pane is complete.
    property bool completed: false
    Component.onCompleted: completed = true
    onTitleChanged: if (completed) feed.restart()

    // Scrolling to the end waits until the answer has been applied and the list laid out, and
    // happens only when the list is in view then (not behind the progress indicator). Rows
    // built by that first move can still settle their heights before they are drawn, so the
    // move is made once more after the frame that shows them.
    property bool jumpPending: false
    property bool jumpSettling: false
    onJumpPendingChanged: if (jumpPending) Qt.callLater(pane.jumpToEnd)
    function jumpToEnd() {
        if (!jumpPending)
            return
        jumpPending = false
        if (list.visible) {
            list.positionViewAtEnd()
            jumpSettling = true
        }
    }
    Connections {
        target: pane.Window.window
        enabled: pane.jumpSettling
        function onFrameSwapped() {
            pane.jumpSettling = false
            if (list.visible)
                list.positionViewAtEnd()
        }
    }

    // ---- header --------------------------------------------------------------------------
    Item {
        id: header
        objectName: "paneHeader"
        width: parent.width
        height: 48

        readonly property bool hasTopic: pane.topic.length > 0
        readonly property real inner: width - 32

        PlainText {
            id: titleText
            objectName: "paneTitle"
            x: 16
            width: header.hasTopic ? header.inner / 3 : header.inner
            anchors.verticalCenter: parent.verticalCenter
            text: pane.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.make(16, Font.Bold)
            color: Theme.onSurface
        }
        PlainText {
            objectName: "paneTopic"
            visible: header.hasTopic
            x: titleText.x + titleText.width
            width: header.inner - titleText.width
            leftPadding: 8
            anchors.verticalCenter: parent.verticalCenter
            text: pane.topic
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Typography.make(13, Font.Normal)
            color: Desk.muted
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Desk.divider
        }
    }

    TextButton {
        id: olderButton
        objectName: "loadOlderButton"
        anchors { top: header.bottom; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        visible: feed.messages.count > 0
        height: visible ? implicitHeight : 0
        text: "Carica precedenti"
        onClicked: feed.loadOlder()
    }

    // ---- messages --------------------------------------------------------------------------
    Item {
        id: body
        anchors {
            top: olderButton.visible ? olderButton.bottom : header.bottom
            bottom: tray.visible ? tray.top : composer.top
            left: parent.left
            right: parent.right
        }
        clip: true

        ProgressCircle {
            objectName: "paneProgress"
            anchors.centerIn: parent
            visible: feed.loading
            running: feed.loading
        }

        ListView {
            id: list
            objectName: "messageList"
            anchors.fill: parent
            visible: !feed.loading
            model: feed.messages
            // Rows are made only for what is in view (plus a small margin to scroll into).
            cacheBuffer: 200
            // Rows scrolled out are handed to the rows scrolled in instead of being destroyed
            // and built again.
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            footer: Item { width: 1; height: 8 }
            delegate: PaneMessageRow {
                width: ListView.view.width
                onDeleteRequested: id => feed.remove(id)
            }
        }

        ReadingPlaceKeeper { listView: list }
    }

    // ---- emoji tray ------------------------------------------------------------------------
    Rectangle {
        id: tray
        objectName: "emojiTray"
        anchors { left: parent.left; right: parent.right; bottom: composer.top; bottomMargin: 8 }
        height: 120
        visible: pane.emojiTrayOpen
        color: Desk.panel

        GridView {
            id: grid
            objectName: "emojiGrid"
            anchors.fill: parent
            clip: true
            cellWidth: width / 8
            cellHeight: cellWidth
            boundsBehavior: Flickable.StopAtBounds
            model: pane.emojis
            delegate: T.AbstractButton {
                objectName: "emojiCell"
                required property string modelData
                width: grid.cellWidth
                height: grid.cellHeight
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                onClicked: feed.draft = feed.draft + modelData
                background: Rectangle {
                    color: "white"
                    radius: 6
                    opacity: parent.pressed ? 0.10 : parent.hovered ? 0.06 : 0
                }
                contentItem: PlainText {
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: "Noto Color Emoji"
                    font.pixelSize: 22
                }
            }
        }
    }

    // ---- composer --------------------------------------------------------------------------
    Rectangle {
        id: composer
        objectName: "composer"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        height: Math.max(44, fieldBox.height + 12)
        radius: 8
        color: Desk.input

        PlainText {
            id: plus
            objectName: "composerPlus"
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            // A sign, not a control: it reacts to nothing.
            text: "\uFF0B"
            font: Typography.make(20, Font.Normal)
            color: Desk.muted
        }

        Flickable {
            id: fieldBox
            anchors { left: plus.right; leftMargin: 12; right: emojiButton.left; rightMargin: 4
                      verticalCenter: parent.verticalCenter }
            readonly property real lineHeight: fieldMetrics.height
            // One to four lines; beyond that the field scrolls. Measured from the laid-out text:
            // a templates text area has no implicit height of its own, and a laid-out line is a
            // little taller than the font's height.
            height: field.topPadding + field.bottomPadding
                    + (field.lineCount > 4 ? field.contentHeight * 4 / field.lineCount
                                           : Math.max(field.contentHeight, lineHeight))
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            FontMetrics { id: fieldMetrics; font: field.font }

            T.TextArea.flickable: PlainTextArea {
                id: field
                objectName: "composerField"
                topPadding: 4
                bottomPadding: 4
                leftPadding: 0
                rightPadding: 0
                wrapMode: TextEdit.Wrap
                font: Typography.make(15, Font.Normal)
                color: Theme.onSurface
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                background: null
                onTextChanged: if (feed.draft !== text) feed.draft = text
                // A steady caret: a blinking one would repaint an idle window twice a second.
                cursorDelegate: Rectangle {
                    width: 2
                    color: Theme.onSurface
                    visible: field.cursorVisible && field.selectionStart === field.selectionEnd
                }
                // Enter sends; Shift+Enter starts a new line.
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && !(event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        feed.send()
                    }
                }

                PlainText {
                    objectName: "composerHint"
                    visible: field.length === 0 && field.preeditText.length === 0
                    y: field.topPadding
                    width: field.width
                    text: "Scrivi in " + pane.title + "\u2026"
                    elide: Text.ElideRight
                    font: field.font
                    color: Desk.muted
                }
            }
        }

        T.AbstractButton {
            id: emojiButton
            objectName: "emojiButton"
            anchors { right: sendButton.left; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            hoverEnabled: true
            // Reached with Tab, but a click leaves the keyboard in the field.
            focusPolicy: Qt.TabFocus
            onClicked: pane.emojiTrayOpen = !pane.emojiTrayOpen
            contentItem: PlainText {
                text: "\u{1F60A}"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: "Noto Color Emoji"
                font.pixelSize: 20
            }
            background: Rectangle {
                radius: width / 2
                color: Desk.muted
                opacity: emojiButton.pressed ? 0.16 : emojiButton.hovered ? 0.10 : 0
            }
            DeskToolTip { text: "Emoji"; shown: emojiButton.hovered }
        }

        IconButton {
            id: sendButton
            objectName: "sendButton"
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            iconName: "send"
            iconColor: Desk.muted
            focusPolicy: Qt.TabFocus
            enabled: !feed.sending
            onClicked: feed.send()
            DeskToolTip { text: "Invia"; shown: sendButton.hovered }
        }
    }

    Snackbar {
        id: snackbar
        objectName: "paneSnackbar"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: composer.top; bottomMargin: 12 }
        maximumWidth: Math.min(560, pane.width - 32)
        z: 10
    }
}
