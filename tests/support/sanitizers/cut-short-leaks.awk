# Reads CTest's Testing/Temporary/LastTest.log and prints, one a line, the
# failed tests whose only finding is leak reports with allocation stacks
# the fast unwinder cut short: every test case passed, no other sanitizer
# report, and no leak report's stack reaches a thread's or the program's
# first frame or the frame limit. scripts/test-sanitized.sh runs those once
# more with full unwinding, so that their reports can match lsan.supp.
#
#   awk -v frames=30 -f cut-short-leaks.awk LastTest.log
BEGIN { if (!frames) frames = 30 }

function closeStack() {
    if (inStack && depth < frames && last !~ /in (_start|start_thread|clone3?|__libc_start_(call_)?main)[ (]/)
        shortStacks++
    else if (inStack)
        fullStacks++
    inStack = 0
}

function endTest(status) {
    closeStack()
    if (name != "" && status ~ /^Test Failed/ && leakError && !otherError &&
        totals > 0 && failedTotals == 0 && shortStacks > 0 && fullStacks == 0)
        print name
    name = ""
}

/^[0-9]+\/[0-9]+ Testing: / {
    name = $3
    leakError = otherError = totals = failedTotals = shortStacks = fullStacks = inStack = 0
    next
}
name == "" { next }
/^Test (Passed|Failed)/ { endTest($0); next }
/ERROR: LeakSanitizer: detected memory leaks/ { leakError = 1; next }
/ERROR: AddressSanitizer|runtime error:|^FAIL! |^QFATAL / { otherError = 1; next }
/^Totals: / { totals++; if ($0 !~ / 0 failed,/) failedTotals++; next }
/^(Direct|Indirect) leak of / { closeStack(); inStack = 1; depth = 0; next }
inStack && /^ +#[0-9]+ / { depth++; last = $0; next }
inStack { closeStack() }
