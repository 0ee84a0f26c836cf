import QtQuick
import Murvo

// A username typed and handed on, as a field with its button beside it. Enter hands it on and
// keeps the text, so a mistyped name can be corrected; the button hands it on and empties the
// field.
Row {
    id: root

    property alias label: field.label
    property alias placeholderText: field.placeholderText
    property alias buttonText: button.text
    // What the tests and the keyboard tests find the two controls by.
    property alias fieldName: field.objectName
    property alias buttonName: button.objectName

    signal submitted(string username)

    spacing: 8

    FloatingTextField {
        id: field
        width: parent.width - button.width - parent.spacing
        inputMethodHints: Qt.ImhNoAutoUppercase
        onAccepted: root.submitted(text)
    }
    FilledButton {
        id: button
        anchors.verticalCenter: field.verticalCenter
        onClicked: {
            const typed = field.text
            field.text = ""
            root.submitted(typed)
        }
    }
}
