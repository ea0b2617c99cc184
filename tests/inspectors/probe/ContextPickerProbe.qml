import QtQuick 2.15

// Stands in for the context picker's file: records every value the picker
// publishes and every root function it calls, in order. With echo on, it
// reports a link change as soon as a context list arrives, as a file
// reacting to a published list might; refreshOnce(role) has it ask for a
// list of that role while it takes the next one.
Item {
    id: root
    readonly property var probe: ({ log: [], echo: false, refreshRole: null, handler: null })

    Component.onCompleted: probe.handler = typeof QtHandler === "undefined" ? null : QtHandler

    function describe(value) {
        if (typeof value === "object" && value !== null)
            return "object:" + value.rowCount() + " rows"
        return typeof value + ":" + value
    }

    function record(name, value) {
        probe.log.push(name + "=" + describe(value))
        if (probe.echo && name === "contextModel" && typeof value === "object") {
            probe.handler.contextAssignmentChanged("echo")
            probe.log.push("answered " + name)
        }
        if (probe.refreshRole !== null && name === "contextModel" && typeof value === "object") {
            // Once: asks for a list of another role while taking this one.
            var role = probe.refreshRole
            probe.refreshRole = null
            probe.handler.setContextModelNeedsRefreshWithType(role)
            probe.log.push("refreshed " + role)
        }
        return 0
    }

    property int w1: typeof contextModel === "undefined" ? 0 : record("contextModel", contextModel)
    property int w2: typeof qtInputContext === "undefined" ? 0 : record("qtInputContext", qtInputContext)
    property int w3: typeof qtInputContextType === "undefined" ? 0 : record("qtInputContextType", qtInputContextType)
    property int w4: typeof qtWindowGotFocus === "undefined" ? 0 : record("qtWindowGotFocus", qtWindowGotFocus)
    property int w5: typeof qtPickerDirection === "undefined" ? 0 : record("qtPickerDirection", qtPickerDirection)

    function onPresetValuesCompleted() { probe.log.push("onPresetValuesCompleted") }
    function setEcho(on) { probe.echo = on }
    function refreshOnce(role) { probe.refreshRole = role }
    function takeLog() { var l = probe.log.slice(); probe.log.length = 0; return l }
}
