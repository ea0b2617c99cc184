import QtQuick 2.15

// Stands in for a picker's own file: records every value the picker
// publishes and every root function it calls, in order, and can answer a
// published value with a call-back as a careless file might.
//
// The probe's own state lives in one object that is never replaced, so that
// the recording bindings depend on the published properties alone.
Item {
    id: root
    readonly property var probe: ({ log: [], echo: false, handler: null })

    Component.onCompleted: probe.handler = typeof QtHandler === "undefined" ? null : QtHandler

    function record(name, value) {
        probe.log.push(name + "=" + typeof value + ":" + value)
        if (probe.echo && value !== "-" && value !== -1)
            answer(name)
        return 0
    }

    function answer(name) {
        var handler = probe.handler
        if (name === "qtSqlDTS1" && typeof handler.dateSelected === "function")
            handler.dateSelected("2030-01-02 03:04:05 +0000")
        else if (name === "qtSqlDTS2" && typeof handler.startDateSelected === "function")
            handler.startDateSelected("2030-01-02 03:04:05 +0000")
        else if (name === "qtSqlDTS3" && typeof handler.dueDateSelected === "function")
            handler.dueDateSelected("2030-01-02 03:04:05 +0000")
        else if (name === "qtProtectionLevel" && typeof handler.protectionLevelSelected === "function")
            handler.protectionLevelSelected(3)
        else if (name === "qtInputDTSRepeat" && typeof handler.repeatStringUpdated === "function")
            handler.repeatStringUpdated("d02")
        else
            return
        probe.log.push("answered " + name)
    }

    property int w1: typeof qtSqlDTS1 === "undefined" ? 0 : record("qtSqlDTS1", qtSqlDTS1)
    property int w2: typeof qtSqlDTS2 === "undefined" ? 0 : record("qtSqlDTS2", qtSqlDTS2)
    property int w3: typeof qtSqlDTS3 === "undefined" ? 0 : record("qtSqlDTS3", qtSqlDTS3)
    property int w4: typeof qtProtectionLevel === "undefined" ? 0 : record("qtProtectionLevel", qtProtectionLevel)
    property int w5: typeof qtInputDTSRepeat === "undefined" ? 0 : record("qtInputDTSRepeat", qtInputDTSRepeat)
    property int w6: typeof qtWindowGotFocus === "undefined" ? 0 : record("qtWindowGotFocus", qtWindowGotFocus)
    property int w7: typeof qtPickerDirection === "undefined" ? 0 : record("qtPickerDirection", qtPickerDirection)

    function onPresetValuesCompleted() { probe.log.push("onPresetValuesCompleted") }
    function selectNextReviewDate() { probe.log.push("selectNextReviewDate") }
    function setEcho(on) { probe.echo = on }
    function takeLog() { var l = probe.log.slice(); probe.log.length = 0; return l }
}
