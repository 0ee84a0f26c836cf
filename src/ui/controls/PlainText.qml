import QtQuick

// The one label of the app. A Qt Quick Text guesses markup by default, and most of what the app
// shows comes from the service or from other people: a message could style itself, and an
// <img> in it would make every reader's app fetch its address. So every label shows its text
// as written, and the tests refuse a text element declared anywhere but here.
//
// A screen reader reads every label as static text (Qt 6.4 leaves a bare Text out of the
// accessible tree, so the error of a failed start or a profile would go unheard). A control that
// takes its name from its own labels sets Accessible.ignored on them, so they are not read twice.
Text {
    textFormat: Text.PlainText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
