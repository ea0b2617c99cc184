import QtQuick 2.15

// A small push or toggle button of the pickers and tool windows.
Rectangle {
    id: button

    property alias text: label.text
    property bool selected: false
    property bool bold: false
    // Drawn in red, for a command that deletes.
    property bool warning: false
    property int fontSize: 11
    readonly property bool hovered: mouse.containsMouse
    readonly property real labelWidth: label.implicitWidth
    signal clicked()

    width: label.implicitWidth + 12
    height: 20
    radius: 3
    color: selected ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1)
         : warning ? (mouse.pressed ? "#b93c36" : (hovered ? "#dc5550" : "#d9534f"))
         : (mouse.pressed ? "#dde6f4" : (hovered ? "#eef3fb" : "#f7f9fc"))
    border.color: selected ? Qt.rgba(80 / 255, 115 / 255, 190 / 255, 1) : (warning ? "#a8282c" : "#b5c0cf")
    border.width: 1

    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        font.family: "Arial"
        font.pixelSize: button.fontSize
        font.bold: button.bold
        color: button.selected || button.warning ? "white" : "#202830"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
