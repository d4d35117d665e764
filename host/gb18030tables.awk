# Writes the C++ source of Gb18030Tables (host/gb18030tables.h) from the C
# library's GB18030 charmap (Debian's locales package), read on standard
# input:
#
#   gzip -dc /usr/share/i18n/charmaps/GB18030.gz | awk -f gb18030tables.awk
#
# Only the CHARMAP section counts: "<Uxxxx> /xhh..." for one character,
# "<Uxxxx>..<Uyyyy> /xhh/xhh/xhh/xhh" for a run whose last byte counts up.
# The two-byte characters go into a table by their bytes; the four-byte
# characters of the Basic Multilingual Plane into runs of linear numbers. The
# planes above it follow the standard's arithmetic and are not listed.

function hex(text,    i, n, c) {
    n = 0
    text = toupper(text)
    for (i = 1; i <= length(text); ++i) {
        c = index("0123456789ABCDEF", substr(text, i, 1))
        if (c == 0)
            fail("not a hexadecimal number: " text)
        n = n * 16 + c - 1
    }
    return n
}

function fail(message) {
    print "gb18030tables.awk: line " NR ": " message > "/dev/stderr"
    failed = 1
    exit 1
}

function code(name) {
    if (name !~ /^<U[0-9A-Fa-f]+>$/)
        fail("not a character name: " name)
    return hex(substr(name, 3, length(name) - 3))
}

# Appends one run of four-byte characters, joined to the last when both go on.
function addRun(linear, first, count) {
    if (runs > 0 && runLinear[runs] + runCount[runs] == linear \
        && runCode[runs] + runCount[runs] == first) {
        runCount[runs] += count
        return
    }
    ++runs
    runLinear[runs] = linear
    runCode[runs] = first
    runCount[runs] = count
}

# The charmap is in the order of the code points; the runs are wanted in the
# order of their linear numbers, joined where they go on.
function sortRuns(    i, j, l, c, n, kept) {
    for (i = 2; i <= runs; ++i) {
        l = runLinear[i]; c = runCode[i]; n = runCount[i]
        for (j = i - 1; j >= 1 && runLinear[j] > l; --j) {
            runLinear[j + 1] = runLinear[j]; runCode[j + 1] = runCode[j]
            runCount[j + 1] = runCount[j]
        }
        runLinear[j + 1] = l; runCode[j + 1] = c; runCount[j + 1] = n
    }
    kept = runs
    runs = 0
    for (i = 1; i <= kept; ++i)
        addRun(runLinear[i], runCode[i], runCount[i])
}

BEGIN { inMap = 0; runs = 0; failed = 0 }

/^CHARMAP/ { inMap = 1; next }
/^END CHARMAP/ { inMap = 0; next }
!inMap || /^%/ || NF < 2 { next }

{
    split($1, names, /\.\./)
    first = code(names[1])
    last = (2 in names) ? code(names[2]) : first
    nbytes = split(substr($2, 3), b, /\/x/)
    for (i = 1; i <= nbytes; ++i)
        b[i] = hex(b[i])
    if (nbytes == 1) {
        if (b[1] != first || last != first)
            fail("a single byte that is not ASCII: " $0)
    } else if (nbytes == 2) {
        if (last != first)
            fail("a run of two-byte characters: " $0)
        trail = b[2] < 127 ? b[2] - 64 : b[2] - 65
        two[(b[1] - 129) * 190 + trail] = first
        ++twoCount
    } else if (nbytes == 4) {
        linear = (((b[1] - 129) * 10 + b[2] - 48) * 126 + b[3] - 129) * 10 + b[4] - 48
        if (first < 65536)
            addRun(linear, first, last - first + 1)
        else if (linear - 189000 + 65536 != first)
            fail("a character above the first plane off the arithmetic: " $0)
    } else {
        fail("a character of " nbytes " bytes: " $0)
    }
}

END {
    if (failed)
        exit 1
    if (twoCount != 126 * 190)
        fail(twoCount " two-byte characters, not " 126 * 190)
    sortRuns()
    print "// Generated from the C library's GB18030 charmap by host/gb18030tables.awk."
    print "#include \"host/gb18030tables.h\""
    print ""
    print "const uint32_t Gb18030Tables::twoByte[TwoByteCount] = {"
    line = ""
    for (i = 0; i < 126 * 190; ++i) {
        line = line sprintf("0x%X,", two[i])
        if (length(line) > 90) {
            print "    " line
            line = ""
        }
    }
    if (line != "")
        print "    " line
    print "};"
    print ""
    print "const Gb18030Tables::Run Gb18030Tables::fourByteRuns[] = {"
    for (i = 1; i <= runs; ++i)
        printf "    {%d, 0x%X, %d},\n", runLinear[i], runCode[i], runCount[i]
    print "};"
    print ""
    print "const size_t Gb18030Tables::fourByteRunCount = " runs ";"
}
