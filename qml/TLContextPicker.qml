import QtQuick 2.15
import "ShownText.js" as ShownText

// Links contexts to the edited item, plainly or in one RACI role.
//
// Reads contextModel (the empty text until the first preset, then a list of
// every context in tree order with the roles subject, level, isSelected,
// isSelectedImagePath and uid), qtInputContextType (the role the picker was
// opened for) and qtInputContext. A tick switches the row's link through
// contextModel.switchSelectionOnItem(row) and then reports the context's uid
// through QtHandler.contextAssignmentChanged(uid). The role row asks for the
// list of another role through QtHandler.setContextModelNeedsRefreshWithType.
Item {
    id: root
    width: 250
    height: 386

    readonly property var roles: ["", "R", "A", "C", "I"]
    readonly property var roleTitles: ({ "": qsTr("Contexts"), "R": qsTr("Responsible"), "A": qsTr("Accountable"),
                                         "C": qsTr("Consulted"), "I": qsTr("Informed") })
    // The role of the list shown: the preset's, then the user's choice.
    property string role: ""

    readonly property int direction: typeof qtPickerDirection !== "undefined" ? qtPickerDirection : 2
    readonly property bool windowFocused: typeof qtWindowGotFocus !== "undefined" && qtWindowGotFocus == "1"
    readonly property bool hasModel: typeof contextModel === "object" && contextModel !== null

    function onPresetValuesCompleted() {
        role = typeof qtInputContextType === "string" ? qtInputContextType : ""
        list.positionViewAtBeginning()
    }

    function chooseRole(newRole) {
        if (newRole === role)
            return
        role = newRole
        QtHandler.setContextModelNeedsRefreshWithType(newRole)
    }

    function toggle(row, uid) {
        if (!hasModel)
            return
        contextModel.switchSelectionOnItem(row)
        QtHandler.contextAssignmentChanged(uid)
    }

    PickerFrame {
        anchors.fill: parent
        direction: root.direction
        focused: root.windowFocused
        title: root.roleTitles[root.role] !== undefined ? root.roleTitles[root.role] : root.roleTitles[""]

        Item {
            id: content
            x: 6
            y: 6
            width: parent.width - 12
            height: parent.height - 12

            Row {
                id: roleRow
                spacing: 3
                Repeater {
                    model: root.roles
                    delegate: PickerButton {
                        objectName: "role" + (modelData === "" ? "Plain" : modelData)
                        width: (content.width - 4 * roleRow.spacing) / 5
                        text: modelData === "" ? qsTr("Plain") : modelData
                        bold: modelData !== ""
                        fontSize: 10
                        selected: root.role === modelData
                        onClicked: root.chooseRole(modelData)
                    }
                }
            }

            Rectangle {
                id: listFrame
                y: roleRow.height + 6
                width: content.width
                height: content.height - y
                radius: 3
                color: "white"
                border.color: "#c9d2de"
                border.width: 1

                ListView {
                    id: list
                    objectName: "contextList"
                    anchors.fill: parent
                    anchors.margins: 1
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: root.hasModel ? contextModel : 0

                    delegate: Rectangle {
                        id: row
                        objectName: "contextRow" + index
                        width: list.width
                        height: 22
                        color: mouse.containsMouse ? "#eef3fb" : (index % 2 ? "#f7f9fc" : "white")
                        readonly property bool ticked: isSelected

                        Image {
                            id: box
                            x: 6 + level * 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            source: isSelectedImagePath
                        }
                        Text {
                            textFormat: Text.PlainText
                            x: box.x + box.width + 6
                            width: row.width - x - 6
                            anchors.verticalCenter: parent.verticalCenter
                            text: ShownText.line(subject)
                            elide: Text.ElideRight
                            font.family: "Arial"
                            font.pixelSize: 12
                            font.bold: isSelected
                            color: "#202830"
                        }
                        MouseArea {
                            id: mouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: root.toggle(index, uid)
                        }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: list.count === 0
                    text: qsTr("No contexts yet")
                    font.family: "Arial"
                    font.pixelSize: 11
                    color: "#8c9bb0"
                }
            }
        }
    }
}
