import QtQuick 2.15

// Chooses an item's review, start and due dates. Reads qtSqlDTS1, qtSqlDTS2
// and qtSqlDTS3 (local "yyyy-MM-dd HH:mm:ss", empty for no date, "-" for a
// moment before every preset) and sends each date the user picks as the
// stored UTC text "yyyy-MM-dd HH:mm:ss +0000" (empty to clear it) through
// QtHandler.dateSelected, startDateSelected or dueDateSelected.
Item {
    id: root
    width: 400
    height: 255

    readonly property var fieldNames: [qsTr("Review"), qsTr("Start"), qsTr("Due")]
    readonly property var fieldColors: ["#6d95e0", "#4ea45a", "#d4493c"]
    readonly property var monthNames: [qsTr("January"), qsTr("February"), qsTr("March"), qsTr("April"),
                                       qsTr("May"), qsTr("June"), qsTr("July"), qsTr("August"),
                                       qsTr("September"), qsTr("October"), qsTr("November"), qsTr("December")]
    readonly property var dayShortNames: [qsTr("Su"), qsTr("Mo"), qsTr("Tu"), qsTr("We"), qsTr("Th"), qsTr("Fr"), qsTr("Sa")]

    // Per field: {y, m, d} (m from 1) or null, and the time of day {h, mi, s}.
    property var dates: [null, null, null]
    property var times: [{ h: 0, mi: 0, s: 0 }, { h: 0, mi: 0, s: 0 }, { h: 0, mi: 0, s: 0 }]
    // The field the calendar edits: 0 review, 1 start, 2 due.
    property int activeField: 0
    property int shownYear: today.getFullYear()
    property int shownMonth: today.getMonth() + 1
    property var today: new Date()

    readonly property int direction: typeof qtPickerDirection !== "undefined" ? qtPickerDirection : 2
    readonly property bool windowFocused: typeof qtWindowGotFocus !== "undefined" && qtWindowGotFocus == "1"

    function pad2(n) { return (n < 10 ? "0" : "") + n }
    function pad4(n) { return ("000" + n).slice(-4) }

    // Local "yyyy-MM-dd HH:mm:ss" to {date, time}; no date for anything else.
    function readLocal(text) {
        var m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})$/.exec(typeof text === "string" ? text : "")
        if (!m)
            return { date: null, time: { h: 0, mi: 0, s: 0 } }
        return { date: { y: Number(m[1]), m: Number(m[2]), d: Number(m[3]) },
                 time: { h: Number(m[4]), mi: Number(m[5]), s: Number(m[6]) } }
    }

    function localDate(field) {
        var d = dates[field]
        var t = times[field]
        return d ? new Date(d.y, d.m - 1, d.d, t.h, t.mi, t.s) : null
    }

    // The stored form: the local moment in UTC.
    function storedText(field) {
        var dt = localDate(field)
        if (!dt)
            return ""
        return pad4(dt.getUTCFullYear()) + "-" + pad2(dt.getUTCMonth() + 1) + "-" + pad2(dt.getUTCDate()) + " "
                + pad2(dt.getUTCHours()) + ":" + pad2(dt.getUTCMinutes()) + ":" + pad2(dt.getUTCSeconds()) + " +0000"
    }

    function displayText(field) {
        var dt = localDate(field)
        return dt ? Qt.formatDateTime(dt, "ddd, MMM d, yyyy  hh:mm") : qsTr("None")
    }

    function showMonthOf(field) {
        var d = dates[field]
        if (d) {
            shownYear = d.y
            shownMonth = d.m
        } else {
            today = new Date()
            shownYear = today.getFullYear()
            shownMonth = today.getMonth() + 1
        }
    }

    function onPresetValuesCompleted() {
        var newDates = []
        var newTimes = []
        var texts = [qtSqlDTS1, qtSqlDTS2, qtSqlDTS3]
        for (var i = 0; i < 3; ++i) {
            var read = readLocal(texts[i])
            newDates.push(read.date)
            newTimes.push(read.time)
        }
        dates = newDates
        times = newTimes
        if (dates[activeField])
            showMonthOf(activeField)
    }

    function selectNextReviewDate() {
        activeField = 0
        showMonthOf(0)
    }

    function send(field) {
        var text = storedText(field)
        if (field === 0)
            QtHandler.dateSelected(text)
        else if (field === 1)
            QtHandler.startDateSelected(text)
        else
            QtHandler.dueDateSelected(text)
    }

    function setDate(field, y, m, d) {
        var list = dates.slice()
        list[field] = y > 0 ? { y: y, m: m, d: d } : null
        dates = list
        send(field)
    }

    function setTime(field, h, mi) {
        var list = times.slice()
        list[field] = { h: h, mi: mi, s: 0 }
        times = list
        if (dates[field])
            send(field)
    }

    function chooseField(field) {
        activeField = field
        if (dates[field])
            showMonthOf(field)
    }

    function stepMonth(by) {
        var m = shownMonth - 1 + by
        shownYear += Math.floor(m / 12)
        shownMonth = (m % 12 + 12) % 12 + 1
    }

    function sameDay(date, y, m, d) {
        return date !== null && date.y === y && date.m === m && date.d === d
    }

    PickerFrame {
        anchors.fill: parent
        direction: root.direction
        focused: root.windowFocused
        title: qsTr("Dates")

        // The month.
        Item {
            id: calendar
            x: 8
            y: 4
            width: 7 * 26
            height: parent.height - 8

            PickerButton {
                objectName: "previousMonth"
                width: 20
                text: "\u2039"
                fontSize: 13
                bold: true
                onClicked: root.stepMonth(-1)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "monthTitle"
                x: 22
                width: calendar.width - 44
                height: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: root.monthNames[root.shownMonth - 1] + " " + root.shownYear
                font.family: "Arial"
                font.pixelSize: 12
                font.bold: true
                color: "#303844"
            }
            PickerButton {
                objectName: "nextMonth"
                x: calendar.width - width
                width: 20
                text: "\u203A"
                fontSize: 13
                bold: true
                onClicked: root.stepMonth(1)
            }

            Row {
                y: 24
                Repeater {
                    model: 7
                    delegate: Text {
                        textFormat: Text.PlainText
                        width: 26
                        height: 14
                        horizontalAlignment: Text.AlignHCenter
                        text: root.dayShortNames[index]
                        font.family: "Arial"
                        font.pixelSize: 10
                        color: "#7a8594"
                    }
                }
            }

            Grid {
                id: days
                y: 40
                columns: 7
                readonly property int firstWeekday: new Date(root.shownYear, root.shownMonth - 1, 1, 12).getDay()

                Repeater {
                    model: 42
                    delegate: Item {
                        id: cell
                        readonly property var date: new Date(root.shownYear, root.shownMonth - 1,
                                                             1 - days.firstWeekday + index, 12)
                        readonly property int cellYear: date.getFullYear()
                        readonly property int cellMonth: date.getMonth() + 1
                        readonly property int cellDay: date.getDate()
                        readonly property bool inMonth: cellMonth === root.shownMonth
                        readonly property bool selected: root.sameDay(root.dates[root.activeField], cellYear, cellMonth, cellDay)
                        readonly property bool isToday: cellYear === root.today.getFullYear()
                                                        && cellMonth === root.today.getMonth() + 1
                                                        && cellDay === root.today.getDate()
                        objectName: "date" + root.pad4(cellYear) + root.pad2(cellMonth) + root.pad2(cellDay)
                        width: 26
                        height: 26

                        Rectangle {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            radius: 12
                            color: cell.selected ? root.fieldColors[root.activeField]
                                                 : (cellMouse.containsMouse ? "#eef3fb" : "transparent")
                            border.color: cell.isToday && !cell.selected ? "#6d95e0" : "transparent"
                            border.width: 1
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: -2
                            text: cell.cellDay
                            font.family: "Arial"
                            font.pixelSize: 11
                            font.bold: cell.selected
                            color: cell.selected ? "white" : (cell.inMonth ? "#202830" : "#b0b8c4")
                        }
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 18
                            spacing: 1
                            Repeater {
                                model: 3
                                delegate: Rectangle {
                                    width: 4
                                    height: 4
                                    radius: 2
                                    visible: root.sameDay(root.dates[index], cell.cellYear, cell.cellMonth, cell.cellDay)
                                    color: cell.selected ? "white" : root.fieldColors[index]
                                }
                            }
                        }
                        MouseArea {
                            id: cellMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                root.setDate(root.activeField, cell.cellYear, cell.cellMonth, cell.cellDay)
                                if (!cell.inMonth) {
                                    root.shownYear = cell.cellYear
                                    root.shownMonth = cell.cellMonth
                                }
                            }
                        }
                    }
                }
            }
        }

        // The three dates, the time of the chosen one and shortcuts.
        Column {
            id: fields
            x: calendar.x + calendar.width + 12
            y: 4
            width: parent.width - x - 8
            spacing: 4

            Repeater {
                model: 3
                delegate: Rectangle {
                    id: fieldBox
                    objectName: "field" + index
                    readonly property bool active: root.activeField === index
                    width: fields.width
                    height: 34
                    radius: 4
                    color: active ? "#eaf0fb" : (fieldMouse.containsMouse ? "#f5f8fc" : "white")
                    border.color: active ? root.fieldColors[index] : "#c9d2de"
                    border.width: active ? 2 : 1

                    MouseArea {
                        id: fieldMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.chooseField(index)
                    }
                    Rectangle {
                        x: 8
                        y: 7
                        width: 7
                        height: 7
                        radius: 3.5
                        color: root.fieldColors[index]
                    }
                    Text {
                        textFormat: Text.PlainText
                        x: 20
                        y: 3
                        text: root.fieldNames[index]
                        font.family: "Arial"
                        font.pixelSize: 11
                        font.bold: true
                        color: "#303844"
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "fieldText" + index
                        x: 20
                        y: 17
                        width: parent.width - 44
                        elide: Text.ElideRight
                        text: root.displayText(index)
                        font.family: "Arial"
                        font.pixelSize: 11
                        color: root.dates[index] ? "#202830" : "#a0a8b0"
                    }
                    PickerButton {
                        objectName: "clear" + index
                        x: parent.width - width - 6
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        text: "\u00D7"
                        fontSize: 12
                        visible: root.dates[index] !== null
                        onClicked: root.setDate(index, 0, 0, 0)
                    }
                }
            }

            Row {
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    width: 34
                    height: 20
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Time")
                    font.family: "Arial"
                    font.pixelSize: 11
                    color: "#303844"
                }
                PickerStepper {
                    objectName: "hour"
                    from: 0
                    to: 23
                    wraps: true
                    textWidth: 24
                    value: root.times[root.activeField].h
                    text: root.pad2(value)
                    onStepped: function(value) { root.setTime(root.activeField, value, root.times[root.activeField].mi) }
                }
                Text {
                    textFormat: Text.PlainText
                    height: 20
                    verticalAlignment: Text.AlignVCenter
                    text: ":"
                    font.family: "Arial"
                    font.pixelSize: 11
                }
                PickerStepper {
                    objectName: "minute"
                    from: 0
                    to: 59
                    stepSize: 5
                    wraps: true
                    textWidth: 24
                    value: root.times[root.activeField].mi
                    text: root.pad2(value)
                    onStepped: function(value) { root.setTime(root.activeField, root.times[root.activeField].h, value) }
                }
            }

            PickerButton {
                objectName: "todayButton"
                text: qsTr("Today")
                onClicked: {
                    root.today = new Date()
                    root.setDate(root.activeField, root.today.getFullYear(), root.today.getMonth() + 1, root.today.getDate())
                    root.showMonthOf(root.activeField)
                }
            }
        }
    }
}
