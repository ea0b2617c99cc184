import QtQuick 2.15

// A row of buttons of which the one with the current value is selected.
// A click sends that button's value as the field id at once.
Row {
    id: choice

    property string fieldId: ""
    property string current: ""
    // [{ text: "...", value: "0" }, ...]
    property var options: []
    spacing: 3

    Repeater {
        model: choice.options
        delegate: PickerButton {
            objectName: choice.objectName + "_" + modelData.value
            text: modelData.text
            selected: choice.current === modelData.value
            height: 22
            width: Math.max(54, implicitWidthOfText + 16)
            readonly property real implicitWidthOfText: metrics.advanceWidth
            TextMetrics {
                id: metrics
                font.family: "Arial"
                font.pixelSize: 11
                text: modelData.text
            }
            onClicked: {
                if (choice.current !== modelData.value)
                    QtHandler.ReviewDataChangedForField(choice.fieldId, modelData.value)
            }
        }
    }
}
