import QtQuick 2.15

// Chooses an item's protection level. Reads qtProtectionLevel (the empty
// text at first, then -1 for a moment before every preset, then the level)
// and reports a choice through QtHandler.protectionLevelSelected(level).
Item {
    id: root
    width: 360
    height: 96

    readonly property var levelNames: [
        qsTr("Unclassified"), qsTr("Controlled Unclassified"), qsTr("Restricted"),
        qsTr("Confidential"), qsTr("Secret"), qsTr("Top Secret")
    ]
    readonly property var levelColors: ["#7cb86e", "#a3c45a", "#e3c245", "#ee9a3a", "#de5a3c", "#a8282c"]

    // The level shown as chosen; -1 for none.
    property int selectedLevel: -1
    readonly property int direction: typeof qtPickerDirection !== "undefined" ? qtPickerDirection : 2
    readonly property bool windowFocused: typeof qtWindowGotFocus !== "undefined" && qtWindowGotFocus == "1"

    function levelFrom(value) {
        return typeof value === "number" && value >= 0 && value <= 5 ? value : -1
    }

    function onPresetValuesCompleted() {
        selectedLevel = levelFrom(qtProtectionLevel)
    }

    function choose(level) {
        selectedLevel = level
        QtHandler.protectionLevelSelected(level)
    }

    PickerFrame {
        anchors.fill: parent
        direction: root.direction
        focused: root.windowFocused
        title: qsTr("Protection Level")

        Grid {
            id: grid
            x: 5
            y: 4
            columns: 3
            rowSpacing: 3
            columnSpacing: 4
            // The middle column holds "Controlled Unclassified".
            readonly property real sideWidth: (parent.width - 10 - 2 * columnSpacing) * 0.29
            readonly property real middleWidth: parent.width - 10 - 2 * columnSpacing - 2 * sideWidth

            Repeater {
                model: 6
                delegate: Rectangle {
                    id: cell
                    objectName: "level" + index
                    readonly property bool selected: root.selectedLevel === index
                    width: index % 3 === 1 ? grid.middleWidth : grid.sideWidth
                    height: 22
                    radius: 3
                    color: selected ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1)
                                    : (cellMouse.containsMouse ? "#eef3fb" : "white")
                    border.color: selected ? Qt.rgba(80 / 255, 115 / 255, 190 / 255, 1) : "#c9d2de"
                    border.width: 1

                    Rectangle {
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        radius: 4.5
                        color: root.levelColors[index]
                        border.color: cell.selected ? "white" : Qt.darker(color, 1.3)
                        border.width: 1
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 20
                        width: parent.width - 22
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: root.levelNames[index]
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 9
                        elide: Text.ElideRight
                        font.family: "Arial"
                        font.pixelSize: 11
                        color: cell.selected ? "white" : "#202830"
                    }
                    MouseArea {
                        id: cellMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.choose(index)
                    }
                }
            }
        }
    }
}
