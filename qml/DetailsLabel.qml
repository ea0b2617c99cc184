import QtQuick 2.15

// A caption in front of a row of the details window.
Text {
    textFormat: Text.PlainText
    width: 80
    height: 22
    verticalAlignment: Text.AlignVCenter
    horizontalAlignment: Text.AlignRight
    rightPadding: 8
    font.family: "Arial"
    font.pixelSize: 11
    color: "#4a5462"
}
