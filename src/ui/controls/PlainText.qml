import QtQuick

// The one label of the app. A Qt Quick Text guesses markup by default, and most of what the app
// shows comes from the service or from other people: a message could style itself, and an
// <img> in it would make every reader's app fetch its address. So every label shows its text
// as written, and the tests refuse a text element declared anywhere but here.
Text {
    textFormat: Text.PlainText
}
