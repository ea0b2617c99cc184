import QtQuick 2.15

// A heading with a rule, between the groups of fields of the details window.
Item {
    property alias text: heading.text
    height: 16

    Text {
        textFormat: Text.PlainText
        id: heading
        font.family: "Arial"
        font.pixelSize: 11
        font.bold: true
        color: "#5c7baf"
    }
    Rectangle {
        x: heading.implicitWidth + 8
        width: parent.width - x
        height: 1
        anchors.verticalCenter: heading.verticalCenter
        color: "#c9d2de"
    }
}
