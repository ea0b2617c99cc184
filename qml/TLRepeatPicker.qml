import QtQuick 2.15

// Composes an item's repeat string. Reads qtInputDTSRepeat ("-" for a
// moment before every preset, then the item's string) and reports every
// change the user makes through QtHandler.repeatStringUpdated(string).
//
// Repeat strings: a kind letter, a two-digit interval and the kind's fields:
//   "d01", "w01x0100010" (Sunday first), "m01x0x14" (day 15),
//   "m01x2x01" (second Monday), "y01x0x11x24" (25 December),
//   "y01x1x08x01" (first Monday of September); "" repeats never.
Item {
    id: root
    width: 250
    height: 380

    readonly property var kindNames: [qsTr("Never"), qsTr("Daily"), qsTr("Weekly"), qsTr("Monthly"), qsTr("Yearly")]
    readonly property var dayNames: [qsTr("Sunday"), qsTr("Monday"), qsTr("Tuesday"), qsTr("Wednesday"),
                                     qsTr("Thursday"), qsTr("Friday"), qsTr("Saturday")]
    readonly property var dayShortNames: [qsTr("Su"), qsTr("Mo"), qsTr("Tu"), qsTr("We"), qsTr("Th"), qsTr("Fr"), qsTr("Sa")]
    readonly property var monthNames: [qsTr("January"), qsTr("February"), qsTr("March"), qsTr("April"),
                                       qsTr("May"), qsTr("June"), qsTr("July"), qsTr("August"),
                                       qsTr("September"), qsTr("October"), qsTr("November"), qsTr("December")]
    readonly property var ordinalWords: ["", qsTr("first"), qsTr("second"), qsTr("third"), qsTr("fourth"), qsTr("fifth")]

    // 0 never, 1 daily, 2 weekly, 3 monthly, 4 yearly.
    property int kind: 0
    property int interval: 1
    property var weekDays: [false, true, false, false, false, false, false]
    // 0: a day of the month; 1: the nth weekday of the month.
    property int monthMode: 0
    property int dayOfMonth: 1
    property int ordinal: 1
    property int weekday: 1
    property int month: 0
    // The string the picker stands on: the preset, then each one sent.
    property string currentString: ""

    readonly property int direction: typeof qtPickerDirection !== "undefined" ? qtPickerDirection : 2
    readonly property bool windowFocused: typeof qtWindowGotFocus !== "undefined" && qtWindowGotFocus == "1"

    function pad2(n) { return (n < 10 ? "0" : "") + n }

    function numberAt(text, start, length) {
        var n = parseInt(text.substr(start, length), 10)
        return isNaN(n) ? 0 : n
    }

    function ordinalText(n) {
        var suffix = "th"
        if (n % 100 < 11 || n % 100 > 13) {
            if (n % 10 === 1) suffix = "st"
            else if (n % 10 === 2) suffix = "nd"
            else if (n % 10 === 3) suffix = "rd"
        }
        return n + suffix
    }

    function compose() {
        var n = pad2(interval)
        var days = ""
        for (var i = 0; i < 7; ++i)
            days += weekDays[i] ? "1" : "0"
        var dayPart = monthMode === 0 ? "0x" + pad2(dayOfMonth - 1) : ordinal + "x" + pad2(weekday)
        switch (kind) {
        case 1: return "d" + n
        case 2: return "w" + n + "x" + days
        case 3: return "m" + n + "x" + dayPart
        case 4: return "y" + n + "x" + dayPart.substr(0, 2) + pad2(month) + "x" + dayPart.substr(2)
        }
        return ""
    }

    function readString(text) {
        kind = 0
        interval = 1
        weekDays = [false, true, false, false, false, false, false]
        monthMode = 0
        dayOfMonth = 1
        ordinal = 1
        weekday = 1
        month = 0
        currentString = typeof text === "string" ? text : ""
        if (typeof text !== "string" || text.length < 3)
            return
        var k = "dwmy".indexOf(text.charAt(0))
        if (k < 0)
            return
        kind = k + 1
        interval = Math.max(1, numberAt(text, 1, 2))
        if (kind === 2 && text.length === 11) {
            var days = []
            for (var i = 0; i < 7; ++i)
                days.push(text.charAt(4 + i) === "1")
            weekDays = days
        }
        var field = -1
        if (kind === 3 && text.length === 8) {
            field = numberAt(text, 6, 2)
        } else if (kind === 4 && text.length === 11) {
            month = Math.min(11, numberAt(text, 6, 2))
            field = numberAt(text, 9, 2)
        }
        if (field >= 0) {
            var ord = numberAt(text, 4, 1)
            if (ord === 0) {
                monthMode = 0
                dayOfMonth = Math.min(31, field + 1)
            } else {
                monthMode = 1
                ordinal = Math.min(5, ord)
                weekday = field % 7
            }
        }
    }

    function onPresetValuesCompleted() {
        readString(qtInputDTSRepeat)
    }

    // Every choice of the user ends here.
    function changed() {
        var text = compose()
        if (text === currentString)
            return
        currentString = text
        QtHandler.repeatStringUpdated(text)
    }

    function chooseKind(k) {
        if (k === 2 && weekDays.indexOf(true) < 0)
            weekDays = [false, true, false, false, false, false, false]
        kind = k
        changed()
    }

    function toggleDay(day) {
        var days = weekDays.slice()
        days[day] = !days[day]
        // A weekly rule keeps at least one day.
        if (days.indexOf(true) < 0)
            return
        weekDays = days
        changed()
    }

    function chooseMonthMode(mode) {
        monthMode = mode
        changed()
    }

    function description() {
        var n = interval
        var units = [[qsTr("day"), qsTr("days")], [qsTr("week"), qsTr("weeks")],
                     [qsTr("month"), qsTr("months")], [qsTr("year"), qsTr("years")]]
        if (kind === 0)
            return qsTr("Does not repeat")
        var unit = units[kind - 1]
        var text = n > 1 ? qsTr("Every %1 %2").arg(n).arg(unit[1]) : qsTr("Every %1").arg(unit[0])
        if (kind === 2) {
            var names = []
            for (var i = 0; i < 7; ++i)
                if (weekDays[i])
                    names.push(dayNames[i])
            return text + " " + qsTr("on %1").arg(names.join(", "))
        }
        if (kind >= 3) {
            var day = monthMode === 0 ? qsTr("the %1").arg(ordinalText(dayOfMonth))
                                      : qsTr("the %1 %2").arg(ordinalWords[ordinal]).arg(dayNames[weekday])
            text += " " + qsTr("on %1").arg(day)
            if (kind === 4)
                text += " " + qsTr("of %1").arg(monthNames[month])
        }
        return text
    }

    PickerFrame {
        anchors.fill: parent
        direction: root.direction
        focused: root.windowFocused
        title: qsTr("Repeat")

        Item {
            id: content
            x: 8
            y: 8
            width: parent.width - 16
            height: parent.height - 16

            Row {
                id: kindRow
                spacing: 3
                Repeater {
                    model: 5
                    delegate: PickerButton {
                        objectName: "kind" + index
                        width: (content.width - 4 * kindRow.spacing) / 5
                        text: root.kindNames[index]
                        fontSize: 10
                        selected: root.kind === index
                        onClicked: root.chooseKind(index)
                    }
                }
            }

            Row {
                id: intervalRow
                y: 32
                spacing: 6
                visible: root.kind !== 0
                Text {
                    textFormat: Text.PlainText
                    height: 20
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Every")
                    font.family: "Arial"
                    font.pixelSize: 11
                }
                PickerStepper {
                    objectName: "interval"
                    from: 1
                    to: 99
                    textWidth: 30
                    value: root.interval
                    onStepped: function(value) { root.interval = value; root.changed() }
                }
                Text {
                    textFormat: Text.PlainText
                    height: 20
                    verticalAlignment: Text.AlignVCenter
                    text: [qsTr("day(s)"), qsTr("week(s)"), qsTr("month(s)"), qsTr("year(s)")][Math.max(0, root.kind - 1)]
                    font.family: "Arial"
                    font.pixelSize: 11
                }
            }

            Row {
                id: weekRow
                y: 62
                spacing: 3
                visible: root.kind === 2
                Repeater {
                    model: 7
                    delegate: PickerButton {
                        objectName: "day" + index
                        width: (content.width - 6 * weekRow.spacing) / 7
                        text: root.dayShortNames[index]
                        fontSize: 10
                        selected: root.weekDays[index]
                        onClicked: root.toggleDay(index)
                    }
                }
            }

            Item {
                id: monthBlock
                y: 62
                width: content.width
                height: 100
                visible: root.kind >= 3

                Row {
                    id: monthRow
                    spacing: 4
                    visible: root.kind === 4
                    Text {
                        textFormat: Text.PlainText
                        width: 56
                        height: 20
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("In")
                        font.family: "Arial"
                        font.pixelSize: 11
                    }
                    PickerStepper {
                        objectName: "month"
                        from: 0
                        to: 11
                        wraps: true
                        textWidth: 76
                        value: root.month
                        text: root.monthNames[value]
                        onStepped: function(value) { root.month = value; root.changed() }
                    }
                }

                Column {
                    y: root.kind === 4 ? 26 : 0
                    spacing: 6

                    Row {
                        spacing: 4
                        PickerButton {
                            objectName: "dayMode"
                            width: 56
                            text: qsTr("On day")
                            fontSize: 10
                            selected: root.monthMode === 0
                            onClicked: root.chooseMonthMode(0)
                        }
                        PickerStepper {
                            objectName: "dayOfMonth"
                            enabled: root.monthMode === 0
                            opacity: enabled ? 1 : 0.5
                            from: 1
                            to: 31
                            textWidth: 44
                            value: root.dayOfMonth
                            text: root.ordinalText(value)
                            onStepped: function(value) { root.dayOfMonth = value; root.changed() }
                        }
                    }
                    Row {
                        spacing: 4
                        PickerButton {
                            objectName: "weekdayMode"
                            width: 56
                            text: qsTr("On the")
                            fontSize: 10
                            selected: root.monthMode === 1
                            onClicked: root.chooseMonthMode(1)
                        }
                        PickerStepper {
                            objectName: "ordinal"
                            enabled: root.monthMode === 1
                            opacity: enabled ? 1 : 0.5
                            from: 1
                            to: 5
                            textWidth: 50
                            value: root.ordinal
                            text: root.ordinalWords[value]
                            onStepped: function(value) { root.ordinal = value; root.changed() }
                        }
                    }
                    Row {
                        spacing: 4
                        Item { width: 56; height: 20 }
                        PickerStepper {
                            objectName: "weekday"
                            enabled: root.monthMode === 1
                            opacity: enabled ? 1 : 0.5
                            from: 0
                            to: 6
                            wraps: true
                            textWidth: 76
                            value: root.weekday
                            text: root.dayNames[value]
                            onStepped: function(value) { root.weekday = value; root.changed() }
                        }
                    }
                }
            }

            Rectangle {
                id: summary
                objectName: "summary"
                y: content.height - height
                width: content.width
                height: 56
                radius: 4
                color: "#f3f6fb"
                border.color: "#c9d2de"
                Text {
                    textFormat: Text.PlainText
                    objectName: "summaryText"
                    anchors.fill: parent
                    anchors.margins: 6
                    wrapMode: Text.WordWrap
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: root.description()
                    font.family: "Arial"
                    font.pixelSize: 11
                    color: "#303844"
                }
            }
        }
    }
}
