import QtQuick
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
    readonly property alias composer: composer

    color: Desk.chat

    // Opening the conversation puts the keyboard in the composer, so the user can type at once.
    function focusComposer() {
        composer.focusField()
    }

    PageKeys {
        enabled: pane.visible
        list: list
    }

    MessageFeed {
        id: feed
        conversation: pane.conversation
        me: pane.me
        missingAuthor: "?"
        identityFromService: false
        reportsLoadErrors: false
    }

    // The same conversation under a new title: start again from an empty list. The first
    // value is not a change; the feed starts by itself once the pane is complete.
    property bool completed: false
    Component.onCompleted: completed = true
    onTitleChanged: if (completed) feed.restart()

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
        // A topic with an address in it shows its links; the line is then cut at the edge
        // rather than elided (a text with links has no elision).
        readonly property bool topicLinks: MessageText.hasLinks(pane.topic)
        PlainText {
            objectName: "paneTopic"
            visible: header.hasTopic && !header.topicLinks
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
        Loader {
            active: header.hasTopic && header.topicLinks
            x: titleText.x + titleText.width + 8
            width: header.inner - titleText.width - 8
            height: parent.height
            clip: true
            sourceComponent: Item {
                LinkedText {
                    id: topicText
                    objectName: "paneTopic"
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    source: pane.topic
                    wrapMode: TextEdit.NoWrap
                    font: Typography.make(13, Font.Normal)
                    color: Desk.muted

                    // Only a link's own characters react: a click opens it (the pointer over
                    // it underlines it, as LinkedText does by itself).
                    TapHandler {
                        onTapped: (eventPoint, button) => {
                            const at = topicText.linkAtPoint(eventPoint.position.x, eventPoint.position.y)
                            if (at >= 0)
                                topicText.openLink(at)
                        }
                    }
                }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Desk.divider
        }
    }

    FindBar {
        id: findBar
        anchors { top: header.bottom; left: parent.left; right: parent.right }
        feed: feed
        active: pane.visible
        color: Desk.panel
        onClosed: pane.focusComposer()
    }

    TextButton {
        id: olderButton
        objectName: "loadOlderButton"
        anchors { top: findBar.bottom; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        visible: feed.messages.count > 0
        height: visible ? implicitHeight : 0
        text: "Carica precedenti"
        onClicked: feed.loadOlder()
    }

    MessageList {
        id: list
        anchors {
            top: olderButton.visible ? olderButton.bottom : findBar.bottom
            bottom: composer.top
            left: parent.left
            right: parent.right
        }
        feed: feed
        look: MessageRow.Pane
        bottomSpace: 8
        finder: findBar.finder
    }

    PaneComposer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        feed: feed
        hint: "Scrivi in " + pane.title + "\u2026"
    }
}
