import QtQuick

// Page Up and Page Down scroll a conversation's messages wherever the keyboard is in the
// window (the composer keeps it, and its text is not paged), while the owner enables them:
// only the conversation in view listens.
Item {
    id: root

    required property MessageList list

    Shortcut {
        sequence: "PgUp"
        enabled: root.enabled
        onActivated: root.list.scrollPage(-1)
    }
    Shortcut {
        sequence: "PgDown"
        enabled: root.enabled
        onActivated: root.list.scrollPage(1)
    }
}
