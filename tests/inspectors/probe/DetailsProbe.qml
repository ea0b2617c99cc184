import QtQuick 2.15

// Stands in for the details window's own file: records every property the
// window publishes and every root function it calls, in order; can answer a
// published value with a write call-back, as a careless file might; and
// raises contextAssignmentChanged() on request.
Item {
    id: root
    readonly property var probe: ({ log: [], echo: false, handler: null })

    signal contextAssignmentChanged()

    Component.onCompleted: probe.handler = typeof QtHandler === "undefined" ? null : QtHandler

    function record(name, value) {
        var shown = typeof value === "object" ? (value === null ? "null" : "model") : value
        probe.log.push(name + "=" + typeof value + ":" + shown)
        if (probe.echo && probe.handler)
            probe.handler.ReviewDataChangedForField("name", "echo of " + name)
        return 0
    }

    property int p01: record("contextModel", contextModel)
    property int p02: record("qtInputTitle", qtInputTitle)
    property int p03: record("qtWindowGotFocus", qtWindowGotFocus)
    property int p04: record("qtPlatformID", qtPlatformID)
    property int p05: record("qtItemType", qtItemType)
    property int p06: record("qtItemUID", qtItemUID)
    property int p07: record("qtInputFolderType", qtInputFolderType)
    property int p08: record("qtInputFolderFlagged", qtInputFolderFlagged)
    property int p09: record("qtInputTrafficLight", qtInputTrafficLight)
    property int p10: record("qtInputDTSActivity", qtInputDTSActivity)
    property int p11: record("qtInputDTSStart", qtInputDTSStart)
    property int p12: record("qtInputDTSStartSQLDate", qtInputDTSStartSQLDate)
    property int p13: record("qtInputDTSDue", qtInputDTSDue)
    property int p14: record("qtInputDTSDueSQLDate", qtInputDTSDueSQLDate)
    property int p15: record("qtInputDefaultItemPriority", qtInputDefaultItemPriority)
    property int p16: record("qtInputDefaultItemType", qtInputDefaultItemType)
    property int p17: record("qtInputDefaultItemSecurity", qtInputDefaultItemSecurity)
    property int p18: record("qtInputDefaultContext", qtInputDefaultContext)
    property int p19: record("qtInputRACIResponsible", qtInputRACIResponsible)
    property int p20: record("qtInputRACIAccountible", qtInputRACIAccountible)
    property int p21: record("qtInputRACIConsulted", qtInputRACIConsulted)
    property int p22: record("qtInputRACIInformed", qtInputRACIInformed)
    property int p23: record("qtInputContactName", qtInputContactName)
    property int p24: record("qtInputContactEmail", qtInputContactEmail)
    property int p25: record("qtInputContactPhone", qtInputContactPhone)
    property int p26: record("qtInputContactOrganization", qtInputContactOrganization)
    property int p27: record("qtInputContactDivision", qtInputContactDivision)
    property int p28: record("qtInputLocationName", qtInputLocationName)
    property int p29: record("qtInputLocationStreet", qtInputLocationStreet)
    property int p30: record("qtInputLocationCity", qtInputLocationCity)
    property int p31: record("qtInputLocationZIP", qtInputLocationZIP)
    property int p32: record("qtInputLocationCountry", qtInputLocationCountry)

    function updatePanelSelection() { probe.log.push("updatePanelSelection") }
    function activateFirstInputOnPanel() { probe.log.push("activateFirstInputOnPanel") }
    function loadItemStarting() { probe.log.push("loadItemStarting") }
    function setEcho(on) { probe.echo = on }
    function takeLog() { var l = probe.log.slice(); probe.log.length = 0; return l }
}
