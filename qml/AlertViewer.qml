import QtQuick 2.15

// A notice above all other windows: qtAlertTitle over qtAlertMessage, on a
// dark panel the user drags by any free spot and dismisses with "OK".
Item {
    id: root
    width: 300
    height: 140

    readonly property string title: typeof qtAlertTitle === "undefined" ? "" : qtAlertTitle
    readonly property string message: typeof qtAlertMessage === "undefined" ? "" : qtAlertMessage

    function dismiss() {
        if (typeof QtWindow !== "undefined" && QtWindow)
            QtWindow.hide()
    }

    Rectangle {
        id: panel
        objectName: "alertPanel"
        anchors.fill: parent
        radius: 8
        border.color: Qt.rgba(30 / 255, 34 / 255, 38 / 255, 1)
        border.width: 1
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(109 / 255, 119 / 255, 132 / 255, 1) }
            GradientStop { position: 1.0; color: Qt.rgba(49 / 255, 54 / 255, 58 / 255, 1) }
        }

        // Drags the window; the panel moves with it, so the pointer's
        // offset from the press is the distance to go.
        MouseArea {
            anchors.fill: parent
            onPressed: function(mouse) { QtHandler.startMoveTrigger(mouse.x, mouse.y) }
            onPositionChanged: function(mouse) { QtHandler.moveTrigger(mouse.x, mouse.y) }
        }

        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "alertTitle"
            x: 14
            y: 10
            width: parent.width - 28
            text: root.title
            elide: Text.ElideRight
            font.family: "Arial"
            font.pixelSize: 14
            font.bold: true
            color: "white"
        }

        Rectangle {
            x: 14
            y: titleText.y + titleText.height + 5
            width: parent.width - 28
            height: 1
            color: Qt.rgba(1, 1, 1, 0.25)
        }

        Text {
            textFormat: Text.PlainText
            id: messageText
            objectName: "alertMessage"
            x: 14
            y: titleText.y + titleText.height + 12
            width: parent.width - 28
            height: okButton.y - y - 6
            text: root.message
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            // Long messages shrink a little before they are cut.
            fontSizeMode: Text.VerticalFit
            minimumPixelSize: 10
            font.family: "Arial"
            font.pixelSize: 12
            color: Qt.rgba(236 / 255, 240 / 255, 245 / 255, 1)
        }

        Rectangle {
            id: okButton
            objectName: "closeButton"
            width: 64
            height: 24
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: 10
            radius: 4
            color: okMouse.pressed ? "#c9d4e3" : (okMouse.containsMouse ? "#ffffff" : "#eef2f7")
            border.color: "#20252a"
            border.width: 1

            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: qsTr("OK")
                font.family: "Arial"
                font.pixelSize: 12
                font.bold: true
                color: "#202830"
            }
            MouseArea {
                id: okMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.dismiss()
            }
        }
    }
}
