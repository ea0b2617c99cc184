import QtQuick 2.15

// One labelled text field of the details window. Shows the published value
// and sends the text back as the field id when the user leaves the field or
// presses Return, and only when it differs from what was shown or sent. A
// value too long to edit here comes shortened (its id is listed in
// qtShortenedFields): the field then only shows it, and its Edit button
// opens the whole value in a window of its own.
Item {
    id: field

    property string label: ""
    property string fieldId: ""
    property string value: ""
    property string placeholder: ""
    property int labelWidth: 80
    // The text last shown or sent; an edit is what differs from it.
    property string shownText: ""
    readonly property alias text: input.text
    readonly property bool editing: input.activeFocus
    readonly property bool shortened: typeof qtShortenedFields !== "undefined" && fieldId !== ""
                                      && qtShortenedFields.indexOf(fieldId) >= 0

    width: 200
    height: 22

    // Called with the text before it is sent; returns the value to send, or
    // null to keep the field open as invalid.
    property var convert: null
    property bool invalid: false

    function focusInput() { input.forceActiveFocus() }

    function show(newValue) {
        input.text = newValue
        shownText = newValue
        invalid = false
    }

    function commit() {
        if (shortened || input.text === shownText)
            return
        var sent = input.text
        if (convert) {
            sent = convert(input.text)
            if (sent === null) {
                invalid = true
                return
            }
        }
        invalid = false
        shownText = input.text
        QtHandler.ReviewDataChangedForField(fieldId, sent)
    }

    onValueChanged: show(value)
    Component.onCompleted: show(value)

    Text {
        textFormat: Text.PlainText
        id: caption
        width: field.labelWidth
        height: field.height
        visible: field.labelWidth > 0
        text: field.label
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignRight
        rightPadding: 8
        elide: Text.ElideRight
        font.family: "Arial"
        font.pixelSize: 11
        color: "#4a5462"
    }

    Rectangle {
        id: box
        x: field.labelWidth
        width: field.width - field.labelWidth
        height: field.height
        radius: 3
        color: "white"
        border.width: 1
        border.color: field.invalid ? "#d4493c" : (input.activeFocus ? Qt.rgba(109 / 255, 149 / 255, 224 / 255, 1) : "#b5c0cf")

        TextInput {
            id: input
            objectName: field.objectName + "Input"
            x: 5
            width: box.width - 10 - (field.shortened ? editButton.width + 4 : 0)
            readOnly: field.shortened
            height: box.height
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            selectByMouse: true
            font.family: "Arial"
            font.pixelSize: 12
            color: field.shortened ? "#6a7482" : "#202830"
            onAccepted: field.commit()
            onActiveFocusChanged: if (!activeFocus) field.commit()
            Keys.onEscapePressed: field.show(field.shownText)
        }
        PickerButton {
            id: editButton
            objectName: field.objectName + "Edit"
            visible: field.shortened
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: box.height - 4
            text: qsTr("Edit…")
            onClicked: QtHandler.editLongField(field.fieldId)
        }
        Text {
            textFormat: Text.PlainText
            x: 5
            height: box.height
            verticalAlignment: Text.AlignVCenter
            visible: input.text === "" && !input.activeFocus
            text: field.placeholder
            font.family: "Arial"
            font.pixelSize: 12
            color: "#a0a8b0"
        }
    }
}
