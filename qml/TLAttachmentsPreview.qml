import QtQuick 2.15
import "ShownText.js" as ShownText

// The attachments of the selected item. Reads qtInputTitle and
// attachmentModel (a list of records with name, url, iconpath, uid and
// att_type); shows a picture from the temporary copy QtHandler makes of it,
// hands web links and files to the outside viewer and removes an attachment
// once the user confirms. Web pages are never loaded here.
Item {
    id: root
    width: 680
    height: 400

    readonly property string title: typeof qtInputTitle === "undefined" ? "" : qtInputTitle
    readonly property var records: typeof attachmentModel === "object" && attachmentModel ? attachmentModel : []
    readonly property bool windowFocused: typeof qtWindowGotFocus !== "undefined" && qtWindowGotFocus == "1"

    property int selectedIndex: -1
    readonly property var selectedRecord: selectedIndex >= 0 && selectedIndex < records.length
                                          ? records[selectedIndex] : null
    // The copy of the selected picture, as a file URL; empty for others.
    property string pictureUrl: ""
    property bool confirmingRemoval: false
    // Copies made for the list shown, by attachment uid: one each.
    property var copies: ({})

    readonly property color edgeColor: windowFocused ? "#5c7baf" : "#8c9bb0"

    component CommandButton: PickerButton {
        height: 24
        fontSize: 12
        width: Math.max(64, labelWidth + 20)
    }

    function isPicture(record) {
        return record !== null && (record.att_type === "PictureMemo"
                                   || (record.att_type === "FILE" && record.name === "Image"))
    }
    function isWebLink(record) {
        return record !== null && record.att_type === "URL"
    }

    function showSelected() {
        confirmingRemoval = false
        var record = selectedRecord
        if (!isPicture(record)) {
            pictureUrl = ""
            return
        }
        if (copies[record.uid] === undefined)
            copies[record.uid] = QtHandler.attachmentTempFileForUID(record.uid)
        pictureUrl = copies[record.uid]
    }

    function select(index) {
        selectedIndex = index
        showSelected()
    }

    // Called by the window each time it hides.
    function resetBrowserOnHide() {
        pictureUrl = ""
        confirmingRemoval = false
    }

    onRecordsChanged: {
        copies = ({})
        select(records.length > 0 ? 0 : -1)
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 6
        color: "white"
        border.color: root.edgeColor
        border.width: 1
        clip: true

        // The title row; dragging it moves the window.
        Rectangle {
            id: titleBar
            x: 1
            y: 1
            width: parent.width - 2
            height: 26
            radius: 5
            gradient: Gradient {
                GradientStop { position: 0.01; color: Qt.rgba(250 / 255, 252 / 255, 253 / 255, 1) }
                GradientStop { position: 0.5; color: Qt.rgba(221 / 255, 230 / 255, 244 / 255, 1) }
                GradientStop { position: 1.0; color: Qt.rgba(229 / 255, 239 / 255, 251 / 255, 1) }
            }
            Rectangle {
                width: parent.width
                height: 1
                anchors.bottom: parent.bottom
                color: Qt.rgba(92 / 255, 123 / 255, 175 / 255, 1)
            }
            MouseArea {
                anchors.fill: parent
                onPressed: function(mouse) { QtHandler.startMoveTrigger(mouse.x, mouse.y) }
                onPositionChanged: function(mouse) { QtHandler.moveTrigger(mouse.x, mouse.y) }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "titleText"
                x: 10
                width: closeButton.x - 16
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: ShownText.line(root.title)
                elide: Text.ElideRight
                font.family: "Arial"
                font.pixelSize: 12
                font.bold: true
                color: "#303844"
            }
            Rectangle {
                id: closeButton
                objectName: "closeButton"
                width: 18
                height: 18
                radius: 9
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                color: closeMouse.containsMouse ? "#d9534f" : "#a7b2c2"
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: "\u00d7"
                    font.family: "Arial"
                    font.pixelSize: 14
                    font.bold: true
                    color: "white"
                }
                MouseArea {
                    id: closeMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: QtHandler.CloseButtonClicked()
                }
            }
        }

        // The list of attachments.
        Rectangle {
            id: listPane
            x: 1
            y: titleBar.y + titleBar.height
            width: Math.max(150, Math.min(260, Math.round(parent.width * 0.38)))
            height: parent.height - y - 1
            // Only the corner it shares with the panel is rounded.
            radius: 5
            color: "#f3f6fa"
            Rectangle {
                width: parent.width
                height: parent.height - parent.radius
                color: parent.color
            }
            Rectangle {
                x: parent.radius
                width: parent.width - parent.radius
                height: parent.height
                color: parent.color
            }

            ListView {
                id: list
                objectName: "attachmentList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                spacing: 2
                model: root.records
                currentIndex: root.selectedIndex
                delegate: Rectangle {
                    objectName: "attachment" + index
                    readonly property bool selected: index === root.selectedIndex
                    width: ListView.view.width
                    height: 42
                    radius: 4
                    color: selected ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1)
                                    : (rowMouse.containsMouse ? "#e4ebf6" : "transparent")
                    Image {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        source: modelData.iconpath
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 40
                        y: 5
                        width: parent.width - 46
                        text: ShownText.line(modelData.name)
                        elide: Text.ElideRight
                        font.family: "Arial"
                        font.pixelSize: 12
                        font.bold: true
                        color: parent.selected ? "white" : "#202830"
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 40
                        y: 22
                        width: parent.width - 46
                        text: ShownText.middle(modelData.url)
                        elide: Text.ElideMiddle
                        font.family: "Arial"
                        font.pixelSize: 11
                        color: parent.selected ? "#eef3fb" : "#5d6878"
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.select(index)
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "emptyListText"
                anchors.centerIn: parent
                visible: root.records.length === 0
                text: qsTr("No attachments")
                font.family: "Arial"
                font.pixelSize: 12
                color: "#8c96a4"
            }
        }

        Rectangle {
            x: listPane.x + listPane.width
            y: listPane.y
            width: 1
            height: listPane.height
            color: "#c9d2de"
        }

        // The selected attachment.
        Item {
            id: detail
            x: listPane.x + listPane.width + 1
            y: listPane.y
            width: parent.width - x - 1
            height: listPane.height
            visible: root.selectedRecord !== null

            Image {
                id: picture
                objectName: "picture"
                x: 10
                y: 10
                width: parent.width - 20
                height: commandRow.y - 20
                visible: root.pictureUrl !== ""
                source: root.pictureUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                smooth: true
            }

            // Everything but a picture: its kind, icon and address.
            Column {
                objectName: "linkDetail"
                x: 16
                width: parent.width - 32
                anchors.verticalCenter: picture.verticalCenter
                spacing: 8
                visible: !picture.visible

                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 48
                    height: 48
                    source: root.selectedRecord ? root.selectedRecord.iconpath : ""
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.selectedRecord ? ShownText.line(root.selectedRecord.name) : ""
                    font.family: "Arial"
                    font.pixelSize: 13
                    font.bold: true
                    color: "#202830"
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "linkText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.selectedRecord ? ShownText.line(root.selectedRecord.url) : ""
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    font.family: "Arial"
                    font.pixelSize: 12
                    color: "#3a527a"
                }
            }

            Row {
                id: commandRow
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 22
                anchors.bottomMargin: 10
                spacing: 8
                visible: !root.confirmingRemoval

                CommandButton {
                    objectName: "openButton"
                    text: root.isWebLink(root.selectedRecord) ? qsTr("Open in Browser") : qsTr("Open")
                    onClicked: QtHandler.openExternalViewerForAttachment(root.selectedRecord.uid)
                }
                CommandButton {
                    objectName: "removeButton"
                    text: qsTr("Remove")
                    onClicked: root.confirmingRemoval = true
                }
            }

            Row {
                objectName: "confirmRow"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 22
                anchors.bottomMargin: 10
                spacing: 8
                visible: root.confirmingRemoval

                Text {
                    textFormat: Text.PlainText
                    height: 24
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Remove this attachment?")
                    font.family: "Arial"
                    font.pixelSize: 12
                    color: "#202830"
                }
                CommandButton {
                    objectName: "confirmRemoveButton"
                    text: qsTr("Remove")
                    warning: true
                    onClicked: {
                        root.confirmingRemoval = false
                        QtHandler.removeAttachment(root.selectedRecord.uid)
                    }
                }
                CommandButton {
                    objectName: "cancelRemoveButton"
                    text: qsTr("Cancel")
                    onClicked: root.confirmingRemoval = false
                }
            }
        }

        // The size grip; it moves with the window's corner, so its own
        // coordinates give the offset still to apply.
        Item {
            objectName: "sizeGrip"
            width: 16
            height: 16
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            Repeater {
                model: [[11, 3], [7, 7], [11, 7], [3, 11], [7, 11], [11, 11]]
                delegate: Rectangle {
                    x: modelData[0]
                    y: modelData[1]
                    width: 2
                    height: 2
                    color: "#8c9bb0"
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.SizeFDiagCursor
                onPressed: function(mouse) { QtHandler.startResizeTrigger(mouse.x, mouse.y) }
                onPositionChanged: function(mouse) { QtHandler.resizeTrigger(mouse.x, mouse.y) }
            }
        }
    }
}
