import QtQuick 2.15
import "ShownText.js" as ShownText

// The details window of a project or context. Reads the qtInput* context
// properties the window publishes, sends every change as a field id and a
// text through QtHandler.ReviewDataChangedForField, and edits a project's
// context links by role on the published contextModel.
Item {
    id: root
    width: 560
    height: 435

    // Raised after the view switched a context link of the project.
    signal contextAssignmentChanged()

    // "P", "C" or "" (nothing to edit); set by updatePanelSelection().
    property string panel: ""
    // The link role whose contexts the list shows: "", "R", "A", "C" or "I".
    property string roleType: ""

    readonly property bool windowFocused: qtWindowGotFocus == "1"
    readonly property var levelNames: [qsTr("Unclassified"), qsTr("Controlled Unclassified"), qsTr("Restricted"),
                                       qsTr("Confidential"), qsTr("Secret"), qsTr("Top Secret")]
    readonly property var roles: [
        { letter: "", name: qsTr("Default"), linked: qtInputDefaultContext },
        { letter: "R", name: qsTr("Responsible"), linked: qtInputRACIResponsible },
        { letter: "A", name: qsTr("Accountable"), linked: qtInputRACIAccountible },
        { letter: "C", name: qsTr("Consulted"), linked: qtInputRACIConsulted },
        { letter: "I", name: qsTr("Informed"), linked: qtInputRACIInformed }
    ]

    // Nothing to prepare: every field of the new row is published after it.
    function loadItemStarting() {
    }

    function updatePanelSelection() {
        panel = qtItemType === "P" || qtItemType === "C" ? qtItemType : ""
        if (panel === "P")
            roleType = ""
    }

    function activateFirstInputOnPanel() {
        if (panel === "P")
            projectTitle.focusInput()
        else if (panel === "C")
            contextTitle.focusInput()
    }

    // Writes a field typed and not entered yet, as leaving it would: the
    // window is about to switch or empty the database.
    function commitEditing() {
        commitFieldsBelow(root)
    }

    function commitFieldsBelow(item) {
        for (var i = 0; i < item.children.length; ++i) {
            var child = item.children[i]
            if (child.fieldId !== undefined && typeof child.commit === "function")
                child.commit()
            else
                commitFieldsBelow(child)
        }
    }

    function chooseRole(letter) {
        roleType = letter
        QtHandler.setContextModelNeedsRefreshWithType(letter)
    }

    function switchLink(row) {
        if (QtHandler.switchContextLink(row))
            contextAssignmentChanged()
    }

    // A typed date as the stored text; "" clears it, null is no date.
    function storedDate(typed) {
        if (typed.trim() === "")
            return ""
        var stored = QtHandler.storedDateTimeForInput(typed)
        return stored === "" ? null : stored
    }

    Rectangle {
        id: frame
        objectName: "detailsFrame"
        anchors.fill: parent
        radius: 6
        color: "#f3f6fa"
        border.width: 1
        border.color: root.windowFocused ? "#5c7baf" : "#8c9bb0"
    }

    // The light top row; the window is dragged by it.
    Rectangle {
        id: header
        objectName: "detailsHeader"
        x: 1
        y: 1
        width: parent.width - 2
        height: 28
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
            id: dragArea
            anchors.fill: parent
            onPressed: function(mouse) {
                var p = mapToItem(root, mouse.x, mouse.y)
                QtHandler.startMoveTrigger(Math.round(p.x), Math.round(p.y))
            }
            onPositionChanged: function(mouse) {
                var p = mapToItem(root, mouse.x, mouse.y)
                QtHandler.moveTrigger(Math.round(p.x), Math.round(p.y))
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "detailsHeading"
            anchors.centerIn: parent
            text: root.panel === "P" ? qsTr("Project Details")
                                     : (root.panel === "C" ? qsTr("Context Details") : qsTr("Details"))
            font.family: "Arial"
            font.pixelSize: 12
            font.bold: true
            color: "#303844"
        }

        PickerButton {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 18
            text: "\u00D7"
            fontSize: 14
            bold: true
            onClicked: QtHandler.CloseButtonClicked()
        }
    }

    // ---- project ----
    Item {
        id: projectPanel
        objectName: "projectPanel"
        x: 14
        y: header.height + 12
        width: parent.width - 28
        height: parent.height - y - 12
        visible: root.panel === "P"

        Column {
            id: projectFields
            width: parent.width
            spacing: 7

            DetailsTextField {
                id: projectTitle
                objectName: "projectTitle"
                width: parent.width
                label: qsTr("Title")
                fieldId: "name"
                value: qtInputTitle
                placeholder: qsTr("Project name")
            }

            Row {
                DetailsLabel { text: qsTr("Type") }
                DetailsChoice {
                    objectName: "category"
                    fieldId: "category"
                    current: qtInputFolderType
                    options: [{ text: qsTr("Project"), value: "0" }, { text: qsTr("Folder"), value: "1" },
                              { text: qsTr("Meeting"), value: "2" }]
                }
                Item { width: 20; height: 1 }
                PickerButton {
                    objectName: "flagged"
                    height: 22
                    width: 80
                    readonly property bool flagged: qtInputFolderFlagged === "1"
                    selected: flagged
                    text: flagged ? "\u2691 " + qsTr("Flagged") : "\u2690 " + qsTr("Flag")
                    onClicked: QtHandler.ReviewDataChangedForField("flagged", flagged ? "0" : "1")
                }
            }

            Row {
                DetailsLabel { text: qsTr("Status") }
                Row {
                    spacing: 6
                    height: 22
                    Repeater {
                        model: [{ value: "0", color: "#4ea45a", name: qsTr("Green") },
                                { value: "1", color: "#e3c245", name: qsTr("Yellow") },
                                { value: "2", color: "#d4493c", name: qsTr("Red") }]
                        delegate: Rectangle {
                            objectName: "status_" + modelData.value
                            readonly property bool selected: qtInputTrafficLight === modelData.value
                            y: 2
                            width: 18
                            height: 18
                            radius: 9
                            color: selected ? modelData.color : Qt.lighter(modelData.color, 1.6)
                            border.width: selected ? 2 : 1
                            border.color: selected ? "#303844" : Qt.darker(modelData.color, 1.2)
                            MouseArea {
                                anchors.fill: parent
                                onClicked: if (!parent.selected)
                                               QtHandler.ReviewDataChangedForField("status", modelData.value)
                            }
                        }
                    }
                }
                Item { width: 18; height: 1 }
                DetailsLabel { text: qsTr("State"); width: 48 }
                DetailsChoice {
                    objectName: "runstatus"
                    fieldId: "runstatus"
                    current: qtInputDTSActivity
                    options: [{ text: qsTr("Active"), value: "0" }, { text: qsTr("On Hold"), value: "1" },
                              { text: qsTr("Cancelled"), value: "2" }, { text: qsTr("Completed"), value: "3" }]
                }
            }

            Row {
                DetailsTextField {
                    id: startField
                    objectName: "startDate"
                    width: 266
                    label: qsTr("Start")
                    fieldId: "start_dt"
                    value: qtInputDTSStartSQLDate
                    placeholder: qsTr("yyyy-mm-dd hh:mm")
                    convert: root.storedDate
                }
                DetailsTextField {
                    id: dueField
                    objectName: "dueDate"
                    width: parent.parent.width - 266
                    labelWidth: 48
                    label: qsTr("Due")
                    fieldId: "end_dt"
                    value: qtInputDTSDueSQLDate
                    placeholder: qsTr("yyyy-mm-dd hh:mm")
                    convert: root.storedDate
                }
            }
            Row {
                Item { width: 80; height: 12 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "datesShown"
                    width: parent.parent.width - 80
                    height: 12
                    text: (qtInputDTSStart !== "" ? qsTr("Starts %1").arg(qtInputDTSStart) : qsTr("No start date"))
                          + "   \u2022   "
                          + (qtInputDTSDue !== "" ? qsTr("Due %1").arg(qtInputDTSDue) : qsTr("No due date"))
                    font.family: "Arial"
                    font.pixelSize: 10
                    color: "#6a7482"
                }
            }

            DetailsSection { width: parent.width; text: qsTr("New items in this project") }

            Row {
                DetailsLabel { text: qsTr("Priority") }
                DetailsChoice {
                    objectName: "task_priority"
                    fieldId: "task_priority"
                    current: qtInputDefaultItemPriority
                    options: [{ text: qsTr("Low"), value: "0" }, { text: qsTr("Normal"), value: "1" },
                              { text: qsTr("Medium"), value: "2" }, { text: qsTr("High"), value: "3" }]
                }
            }
            Row {
                DetailsLabel { text: qsTr("Kind") }
                DetailsChoice {
                    objectName: "task_type"
                    fieldId: "task_type"
                    current: qtInputDefaultItemType
                    options: [{ text: qsTr("Action"), value: "0" }, { text: qsTr("Information"), value: "1" },
                              { text: qsTr("Decision"), value: "2" }]
                }
                Item { width: 14; height: 1 }
                DetailsLabel { text: qsTr("Protection"); width: 70 }
                PickerStepper {
                    objectName: "protectionlevel"
                    y: 1
                    from: 0
                    to: 5
                    textWidth: 140
                    value: Math.max(0, Math.min(5, Number(qtInputDefaultItemSecurity) || 0))
                    text: root.levelNames[value]
                    onStepped: function(level) {
                        QtHandler.ReviewDataChangedForField("protectionlevel", String(level))
                    }
                }
            }

            DetailsSection { width: parent.width; text: qsTr("Contexts") }
        }

        // Linked contexts by role on the left, the list of one role on the right.
        Column {
            id: roleSummary
            y: projectFields.height + 6
            width: 250
            spacing: 2
            Repeater {
                model: root.roles
                delegate: Rectangle {
                    objectName: "role_" + (modelData.letter === "" ? "default" : modelData.letter)
                    readonly property bool chosen: root.roleType === modelData.letter
                    width: roleSummary.width
                    height: 26
                    radius: 3
                    color: chosen ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1) : (roleMouse.containsMouse ? "#e6edf8" : "white")
                    border.width: 1
                    border.color: chosen ? Qt.rgba(80 / 255, 115 / 255, 190 / 255, 1) : "#c9d2de"
                    Text {
                        textFormat: Text.PlainText
                        x: 6
                        y: 1
                        width: parent.width - 12
                        text: modelData.name
                        font.family: "Arial"
                        font.pixelSize: 10
                        font.bold: true
                        color: parent.chosen ? "white" : "#4a5462"
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: parent.objectName + "_linked"
                        x: 6
                        y: 12
                        width: parent.width - 12
                        elide: Text.ElideRight
                        text: modelData.linked !== "" ? modelData.linked : qsTr("none")
                        font.family: "Arial"
                        font.pixelSize: 11
                        font.italic: modelData.linked === ""
                        color: parent.chosen ? "white" : (modelData.linked !== "" ? "#202830" : "#a0a8b0")
                    }
                    MouseArea {
                        id: roleMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.chooseRole(modelData.letter)
                    }
                }
            }
        }

        Rectangle {
            id: contextListBox
            x: roleSummary.width + 10
            y: roleSummary.y
            width: parent.width - x
            height: parent.height - y
            radius: 3
            color: "white"
            border.width: 1
            border.color: "#b5c0cf"
            clip: true

            ListView {
                id: contextList
                objectName: "contextList"
                anchors.fill: parent
                anchors.margins: 2
                model: typeof contextModel === "object" ? contextModel : null
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    objectName: "contextRow_" + ShownText.line(subject)
                    width: contextList.width
                    height: 20
                    color: rowMouse.containsMouse ? "#eef3fb" : "transparent"
                    readonly property bool linked: isSelected
                    Rectangle {
                        id: check
                        x: 6 + level * 14
                        y: 4
                        width: 12
                        height: 12
                        radius: 2
                        color: parent.linked ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1) : "white"
                        border.width: 1
                        border.color: parent.linked ? Qt.rgba(80 / 255, 115 / 255, 190 / 255, 1) : "#8c9bb0"
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: check.parent.linked
                            text: "\u2713"
                            font.pixelSize: 10
                            font.bold: true
                            color: "white"
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: check.x + check.width + 6
                        width: parent.width - x - 4
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: ShownText.line(subject)
                        font.family: "Arial"
                        font.pixelSize: 11
                        color: "#202830"
                    }
                    MouseArea {
                        id: rowMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.switchLink(index)
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: contextList.count === 0
                text: qsTr("No contexts yet")
                font.family: "Arial"
                font.pixelSize: 11
                font.italic: true
                color: "#a0a8b0"
            }
        }
    }

    // ---- context ----
    Item {
        id: contextPanel
        objectName: "contextPanel"
        x: 14
        y: header.height + 12
        width: parent.width - 28
        height: parent.height - y - 12
        visible: root.panel === "C"

        DetailsTextField {
            id: contextTitle
            objectName: "contextTitle"
            width: parent.width
            label: qsTr("Title")
            fieldId: "subject"
            value: qtInputTitle
            placeholder: qsTr("Context name")
        }

        Column {
            id: contactColumn
            y: contextTitle.height + 14
            width: (parent.width - 14) / 2
            spacing: 7
            DetailsSection { width: parent.width; text: qsTr("Contact") }
            DetailsTextField { objectName: "contactName"; width: parent.width; label: qsTr("Name"); fieldId: "adr_acronym"; value: qtInputContactName }
            DetailsTextField { objectName: "contactEmail"; width: parent.width; label: qsTr("Email"); fieldId: "adr_email"; value: qtInputContactEmail }
            DetailsTextField { objectName: "contactPhone"; width: parent.width; label: qsTr("Phone"); fieldId: "adr_phone"; value: qtInputContactPhone }
            DetailsTextField { objectName: "contactOrganization"; width: parent.width; label: qsTr("Organization"); fieldId: "adr_company"; value: qtInputContactOrganization }
            DetailsTextField { objectName: "contactDivision"; width: parent.width; label: qsTr("Division"); fieldId: "adr_division"; value: qtInputContactDivision }
        }

        Column {
            x: contactColumn.width + 14
            y: contactColumn.y
            width: contactColumn.width
            spacing: 7
            DetailsSection { width: parent.width; text: qsTr("Location") }
            DetailsTextField { objectName: "locationName"; width: parent.width; label: qsTr("Place"); fieldId: "location_name"; value: qtInputLocationName }
            DetailsTextField { objectName: "locationStreet"; width: parent.width; label: qsTr("Street"); fieldId: "location_street"; value: qtInputLocationStreet }
            DetailsTextField { objectName: "locationCity"; width: parent.width; label: qsTr("City"); fieldId: "location_city"; value: qtInputLocationCity }
            DetailsTextField { objectName: "locationZIP"; width: parent.width; label: qsTr("ZIP"); fieldId: "location_zip"; value: qtInputLocationZIP }
            DetailsTextField { objectName: "locationCountry"; width: parent.width; label: qsTr("Country"); fieldId: "location_country"; value: qtInputLocationCountry }
        }

        Text {
            textFormat: Text.PlainText
            anchors.bottom: parent.bottom
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Changes are saved when you press Return or leave a field; Escape takes an edit back.")
            font.family: "Arial"
            font.pixelSize: 10
            color: "#8a94a2"
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "nothingToShow"
        anchors.centerIn: parent
        visible: root.panel === ""
        width: parent.width - 60
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("Select a project or a context to see its details.")
        font.family: "Arial"
        font.pixelSize: 13
        color: "#6a7482"
    }
}
