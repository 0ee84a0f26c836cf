import QtQuick
import QtQuick.Templates as T

// The multi-line input of the composers, plain like every label (PlainText): what is typed or
// pasted stays text, with no styling and nothing to fetch.
T.TextArea {
    textFormat: TextEdit.PlainText
}
