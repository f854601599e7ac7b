#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are the request lines, configuration files, door files, state
files and index files that the test suites use, in the input layout of
each target. Run it again after changing a layout; the files it writes
are committed so that the smoke run needs nothing but the build.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for number, seed in enumerate(seeds):
        with open(os.path.join(folder, "seed-%02d" % number), "wb") as out:
            out.write(seed)


REQUESTS = [
    " !tech @user1 <user1> *find antenna tuner",
    "!TECH @USER1 [user1] *HELP",
    "!TECH @USER1 <user1] *HELP",
    "!TECH@USER1 <A> *HELP",
    "!TECH @ <A> *HELP",
    "!TECH @USER1 <A> * HELP",
    "!TECH @USER1 <A> *READ 1 2 3 4 5 6 7 8",
    "!TECH @USER1 <A> *FIND ANT\tENNA",
    "!TECH @USER1 *HELP <A>",
    "!TE!CH @U <A> *I",
    "!T @U@V <A> *HE*LP",
    "X@ABC <U> *GOTO TECH",
    "@USER1 <USER1> *GOTO tech antenna",
    "!TECH @../../tmp/x <USER1> *HELP",
    "!TECH @USER1 <../etc/passwd> *HELP",
    "!TE*H @USER1 <USER1> *HELP",
    "!TECH @USER1 <USER1> *READ \xe9\xff 12",
]

QUELVAN_CFG = [
    crlf("Test Site", "", "", "20", "Enjoy the data", "TECH db/", "1000", "EOF"),
    crlf("Site", "text\\", "doors\\", "2", "none", "GEN  c:\\bbs\\gen\\", "500",
         "TECH db/", "900", "EOF"),
    crlf("Site", "", "", "x", "NONE", "EOF", "TECH db/", "1000"),
    crlf("Site", "", "", "50", "tail", "  TECH   indented/", "2000"),
    crlf("Site", "", "", "50"),
    crlf("Site", "", "", "50", "tail", "TECH last/"),
    b"no line ends at all",
]

VORLEN_CFG = [
    crlf("My BBS", "doors/", "TECH Technical notes", "QUELVAN",
         "wx  Weather", "quelvan", "EOF"),
    crlf("", "BBS", "", "", "GEN  General", "QUELVAN", "", "NEWS News", "",
         "eof and more"),
    crlf("BBS", "doors/", "   ", "QUELVAN"),
    crlf("BBS", "doors/", "TECH Technical"),
    crlf("BBS"),
]

DOOR_FILES = [
    crlf("@GOTO TECH", "TECH 3    .042 N0CALL  ANTENNA TUNER", "WX   1", ":TECH",
         "@ECHO OFF", "QUELVAN !TECH @%1 %2 %3 %4 %5 %6 %7 %8 %9", "EXIT"),
    crlf("@GOTO NONE", "TECH 12", "OLD  4", "", "WX   1", ":NONE",
         "@COPY VORLEN.TXT %1.OUT > Text.txt") + b"@EXIT",
    b"",
    crlf("@GOTO OLD", "OLD  9999", "TECH 9999 .001          A B C D E F"),
]

GOTO_TAILS = ["@U <U> *GOTO TECH", "@U <U> *GOTO WX ANTENNA TUNER",
              "@U <U> *GOTO WEATHER", "@U <U> *EXIT", "@U <U> *GOTO TECH A B C D E F G"]

STATE_SEEDS = [
    # first byte: command, second byte: the file replaced by the rest
    bytes([0, 0]) + crlf("U", "TECH", ".001", ".002", ".100"),
    bytes([1, 0]) + crlf("U", "TECH") + crlf(*[".%03d" % n for n in range(150)]),
    bytes([3, 0]) + crlf("U", "TECH", ".001", "..42", "no entry", ".002 "),
    bytes([5, 1]) + crlf("U", "TECH", " 101 ", " 1 ", " 2 "),
    bytes([6, 1]) + crlf("U", "TECH", " 99999999999 ", " 1E30 ", " -4 "),
    bytes([5, 1]) + crlf("U", "TECH", " 57 "),
    bytes([7, 2]) + crlf("@GOTO TECH", "TECH 1", "TE", ":TECH", "EXIT"),
    bytes([9, 2]) + crlf("@GOTO TECH", "TECH 2    .101 N0CALL, M", ":TECH"),
    bytes([7, 3]) + crlf("457"),
    bytes([8, 3]) + b"",
    bytes([7, 4]) + crlf(*[".%03d   N0CALL,        Subject %d" % (n, n)
                           for n in range(120)]),
    bytes([12, 5]) + b"\x00\xff text without end",
]

INDEX_SEEDS = [
    bytes([0]) + crlf(".000   N0CALL,        First text",
                      ".001   G4XYZ,         Antenna notes",
                      "no comma here", ".3", "..42 X,  Y"),
    bytes([2]) + crlf(".005   N0CALL,        Antenna", ".006   N0CALL ,       Antenna"),
    bytes([3]) + crlf(*[".%03d   CALL%d,     Line %d" % (n, n, n) for n in range(100)]),
    bytes([1]) + b".000 no line end",
]

write("request_line_fuzz", [r.encode("latin-1") for r in REQUESTS])
write("server_config_fuzz", [bytes([n % 8]) + c for n, c in enumerate(QUELVAN_CFG)])
write("door_config_fuzz", VORLEN_CFG)
write("door_file_fuzz", [VORLEN_CFG[n % 2] + b"\0" + DOOR_FILES[n % len(DOOR_FILES)] +
                         b"\0" + GOTO_TAILS[n % len(GOTO_TAILS)].encode()
                         for n in range(8)])
write("state_files_fuzz", STATE_SEEDS)
write("index_line_fuzz", INDEX_SEEDS)
write("server_request_fuzz", [r.encode("latin-1") for r in REQUESTS] +
      [b"!TECH @U <U> *" + c.encode() for c in
       ["NEXT", "READ ALL", "FIND ANTENNA", "MORE", "LIST 5", "MINE A B", "WHAT TUNER",
        "FROM N0CALL", "READ 1 2 100", "HELP", "I", "MINE NONE", "TEXT"]])
write("door_manager_fuzz", [bytes([n, n % 2]) + (VORLEN_CFG[n % len(VORLEN_CFG)]
                                                   if n % 2 else
                                                   DOOR_FILES[n % len(DOOR_FILES)])
                            for n in range(8)])
