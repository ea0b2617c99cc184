import QtQuick 2.15

// The face every picker shares: a white panel with a title row and a
// pointer toward the button that opened it. The button sits in the band
// the pointer leaves free: above the panel when the picker opens below its
// button (direction 2), below it for direction 1.
Item {
    id: frame

    property int direction: 2
    property bool focused: false
    property string title: ""
    readonly property int band: 24
    readonly property int titleHeight: 18
    default property alias content: body.data

    readonly property color edgeColor: focused ? "#5c7baf" : "#8c9bb0"
    readonly property color titleTop: Qt.rgba(250 / 255, 252 / 255, 253 / 255, 1)

    // A square turned by 45 degrees behind the panel, so that only its tip
    // shows; the patch below hides the panel's edge at its base.
    Rectangle {
        id: pointer
        width: 12
        height: 12
        rotation: 45
        x: frame.width / 2 - width / 2
        y: frame.direction === 1 ? panel.y + panel.height - height / 2 - 1 : panel.y - height / 2 + 1
        color: frame.direction === 1 ? "white" : frame.titleTop
        border.color: frame.edgeColor
        border.width: 1
    }

    Rectangle {
        id: panel
        objectName: "pickerPanel"
        x: 0
        y: frame.direction === 1 ? 0 : frame.band
        width: frame.width
        height: frame.height - frame.band
        radius: 5
        color: "white"
        border.color: frame.edgeColor
        border.width: 1

        Rectangle {
            x: 1
            y: 1
            width: parent.width - 2
            height: frame.titleHeight
            radius: 4
            gradient: Gradient {
                GradientStop { position: 0.01; color: frame.titleTop }
                GradientStop { position: 0.5; color: Qt.rgba(221 / 255, 230 / 255, 244 / 255, 1) }
                GradientStop { position: 1.0; color: Qt.rgba(229 / 255, 239 / 255, 251 / 255, 1) }
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: Qt.rgba(92 / 255, 123 / 255, 175 / 255, 1)
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: frame.title
                font.family: "Arial"
                font.pixelSize: 11
                font.bold: true
                color: "#303844"
            }
        }

        Item {
            id: body
            x: 1
            y: frame.titleHeight + 1
            width: parent.width - 2
            height: parent.height - frame.titleHeight - 2
        }
    }

    Rectangle {
        width: 13
        height: 1
        x: Math.round(frame.width / 2 - width / 2)
        y: frame.direction === 1 ? panel.y + panel.height - 1 : panel.y
        color: pointer.color
    }
}
