import QtQuick 2.15

// Stands in for the attachment preview's file: records every value the
// window publishes and every root function it calls, in order. A list of
// records is written as the uids it holds.
Item {
    id: root
    readonly property var probe: ({ log: [] })

    function describe(value) {
        if (typeof value === "object" && value !== null && value.length !== undefined) {
            var uids = []
            for (var i = 0; i < value.length; ++i)
                uids.push(value[i].uid)
            return "list:" + uids.join(",")
        }
        return typeof value + ":" + value
    }

    function record(name, value) {
        probe.log.push(name + "=" + describe(value))
        return 0
    }

    property int w1: typeof qtInputURL === "undefined" ? 0 : record("qtInputURL", qtInputURL)
    property int w2: typeof qtInputTitle === "undefined" ? 0 : record("qtInputTitle", qtInputTitle)
    property int w3: typeof attachmentModel === "undefined" ? 0 : record("attachmentModel", attachmentModel)
    property int w4: typeof qtWindowGotFocus === "undefined" ? 0 : record("qtWindowGotFocus", qtWindowGotFocus)
    property int w5: typeof qtPlatformID === "undefined" ? 0 : record("qtPlatformID", qtPlatformID)

    function resetBrowserOnHide() { probe.log.push("resetBrowserOnHide") }
    function takeLog() { var l = probe.log.slice(); probe.log.length = 0; return l }
}
