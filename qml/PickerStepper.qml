import QtQuick 2.15

// A value between two arrows: the left arrow steps back, the right one
// forward. Nothing is typed; the owner turns the value into its text.
Item {
    id: stepper

    property int value: 0
    property int from: 0
    property int to: 99
    property int stepSize: 1
    property bool wraps: false
    property string text: String(value)
    property int textWidth: 40
    // Sent with the new value when the user steps; the owner stores it, so
    // that a binding of value stays in place.
    signal stepped(int value)

    width: back.width + textWidth + forward.width + 4
    height: 20

    function step(by) {
        var next = value + by * stepSize
        if (next > to)
            next = wraps ? from : to
        if (next < from)
            next = wraps ? to - (to - from) % stepSize : from
        if (next !== value)
            stepped(next)
    }

    PickerButton {
        id: back
        objectName: stepper.objectName + "Back"
        width: 18
        text: "\u2039"
        fontSize: 13
        bold: true
        onClicked: stepper.step(-1)
    }
    Text {
        textFormat: Text.PlainText
        x: back.width + 2
        width: stepper.textWidth
        height: stepper.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: "Arial"
        font.pixelSize: 11
        text: stepper.text
        color: stepper.enabled ? "#202830" : "#a0a8b0"
    }
    PickerButton {
        id: forward
        objectName: stepper.objectName + "Forward"
        x: back.width + stepper.textWidth + 4
        width: 18
        text: "\u203A"
        fontSize: 13
        bold: true
        onClicked: stepper.step(1)
    }
}
