.pragma library

// Texts as the window shows them (ShownText in the program). A received
// name may run to megabytes, and laying such a text out takes seconds,
// while a line only ever shows its beginning. Only for showing: what is
// written back is always the whole text.

var lineChars = 2000

// The beginning of a text, at most lineChars characters, never ending
// inside a surrogate pair.
function line(text) {
    if (text === undefined || text === null)
        return ""
    text = String(text)
    if (text.length <= lineChars)
        return text
    var end = lineChars
    var last = text.charCodeAt(end - 1)
    if (last >= 0xD800 && last <= 0xDBFF)
        --end
    return text.substring(0, end)
}

// A text elided in the middle: its beginning and its end, "…" between.
function middle(text) {
    if (text === undefined || text === null)
        return ""
    text = String(text)
    if (text.length <= lineChars)
        return text
    var half = lineChars / 2
    var tail = text.length - half
    var first = text.charCodeAt(tail)
    if (first >= 0xDC00 && first <= 0xDFFF)
        ++tail
    var head = half
    var last = text.charCodeAt(head - 1)
    if (last >= 0xD800 && last <= 0xDBFF)
        --head
    return text.substring(0, head) + "\u2026" + text.substring(tail)
}
