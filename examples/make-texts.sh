#!/bin/sh
# Writes the texts of the demo site's three databases into DIR, from
# templates and a fixed pseudo-random sequence, so that every run writes
# the same files:
#
#   DIR/TECH/NNN-CALL/*.txt   technical notes, in batches by author
#   DIR/NETS/NNN-CALL/*.txt   the net schedule, in batches by net manager
#   DIR/WX/NNN-CALL/*.txt     weather reports of the site's weather station
#
# The first line of each text is its subject. A batch directory is named
# by its order and its author's call sign, for `dbfile import --from`.
# Every call sign here is made up for the demo. Needs only POSIX sh and awk.
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 DIR" >&2
    exit 2
fi
out=$1
mkdir -p "$out"

awk -v out="$out" '
# ---------------------------------------------------------------------
# A fixed sequence (the Park-Miller generator): every product stays well
# inside the exact integers of a double, so all awks agree.
function rnd(n) {
    seed = (seed * 16807) % 2147483647
    return int(seed / 2147483647 * n)
}
function pick(list,    parts, count) {
    count = split(list, parts, "|")
    return parts[1 + rnd(count)]
}
function between(low, high) { return low + rnd(high - low + 1) }
function fixed(value, places) { return sprintf("%." places "f", value) }

# Texts are written one line at a time into the current file.
function start(db, batch, call, name) {
    finish()
    dir = out "/" db "/" sprintf("%03d", batch) "-" call
    if (!(dir in made)) {
        system("mkdir -p \"" dir "\"")
        made[dir] = 1
    }
    file = dir "/" name ".txt"
    printf "" > file
}
function say(line) {
    print line > file
    body = body line "\n"
}
# A text that came out the same as an earlier one of its batch gets a
# closing line of its own: dbfile import files one of two equal texts.
function finish() {
    if (file == "")
        return
    if ((dir SUBSEP body) in seen)
        print "(Reported again: the fault came back.)" > file
    seen[dir SUBSEP body] = 1
    body = ""
    close(file)
    file = ""
}

# Wraps a paragraph to lines of at most 72 characters.
function para(text,    words, count, i, line) {
    count = split(text, words, " ")
    line = ""
    for (i = 1; i <= count; i++) {
        if (line == "")
            line = words[i]
        else if (length(line) + 1 + length(words[i]) > 72) {
            say(line)
            line = words[i]
        } else
            line = line " " words[i]
    }
    if (line != "")
        say(line)
    say("")
}

# ---------------------------------------------------------------------
# Technical notes.

function band_setup(    which) {
    which = rnd(8)
    if (which == 0) { band = "160 m"; mhz = 1.840 + rnd(40) / 1000 }
    if (which == 1) { band = "80 m"; mhz = 3.550 + rnd(250) / 1000 }
    if (which == 2) { band = "60 m"; mhz = 5.300 + rnd(100) / 1000 }
    if (which == 3) { band = "40 m"; mhz = 7.030 + rnd(150) / 1000 }
    if (which == 4) { band = "30 m"; mhz = 10.110 + rnd(30) / 1000 }
    if (which == 5) { band = "20 m"; mhz = 14.050 + rnd(250) / 1000 }
    if (which == 6) { band = "17 m"; mhz = 18.080 + rnd(80) / 1000 }
    if (which == 7) { band = "10 m"; mhz = 28.300 + rnd(400) / 1000 }
}

function dipole(    total, leg, height, wire) {
    band_setup()
    total = 142.5 / mhz
    leg = total / 2
    height = between(6, 18)
    wire = pick("1.5 mm hard-drawn copper|2.5 mm PVC-covered copper|" \
                "copper-clad steel|stranded 16 AWG antenna wire")
    subject = "Half-wave dipole for " band " (" fixed(mhz, 3) " MHz)"
    say(subject)
    say("")
    para("A plain dipole is still the antenna that works first time. " \
         "These are the numbers for " band ", cut for " fixed(mhz, 3) " MHz.")
    say("  Total length   " fixed(total, 2) " m  (" fixed(total * 3.281, 1) " ft)")
    say("  Each leg       " fixed(leg, 2) " m  (" fixed(leg * 3.281, 1) " ft)")
    say("  Wire           " wire)
    say("  Feed           50 ohm coax through a 1:1 choke balun")
    say("")
    para("Cut both legs about 3 per cent long and trim them in equal steps " \
         "while watching the SWR. Each 10 cm taken off both legs moves the " \
         "resonance up by roughly " fixed(mhz * 0.1 / leg * 1000, 0) " kHz on this band.")
    para("Mine is up " height " m " pick("between two trees|from the chimney to a " \
         "mast at the end of the garden|as an inverted V from a 10 m pole|" \
         "over the roof ridge") ". " pick("The SWR stays under 1.5:1 across the CW " \
         "and digital end of the band.|Bandwidth under 2:1 SWR is about " \
         between(60, 300) " kHz.|Reports from across Europe on 50 W.|" \
         "It out-performs the trapped vertical it replaced."))
}

function ground_plane(    quarter, radials) {
    band_setup()
    while (mhz < 7)
        band_setup()
    quarter = 71.25 / mhz
    radials = pick("3|4|4|6")
    subject = "Quarter-wave ground plane for " band
    say(subject)
    say("")
    para("A ground plane needs little room and gives a low angle of " \
         "radiation, which suits DX on " band ".")
    say("  Radiator       " fixed(quarter, 2) " m")
    say("  Radials        " radials " x " fixed(quarter * 1.05, 2) " m, sloping down at 45 degrees")
    say("  Feed point     about 50 ohm with the radials sloping")
    say("")
    para("With horizontal radials the feed impedance falls to about 36 ohm; " \
         "sloping them lifts it to a good match for 50 ohm coax. " \
         "Keep the feed point at least " between(2, 5) " m above the ground " \
         "so that the radials clear people and animals.")
    para(pick("Tune the radiator first and leave the radials alone.|" \
              "A ferrite choke at the feed point keeps the coax quiet.|" \
              "The base insulator was cut from an old chopping board."))
}

function coax_loss(    which, cable, loss2, loss70, run, db2, db70, left2, left70) {
    which = rnd(5)
    if (which == 0) { cable = "RG-58"; loss2 = 17.5; loss70 = 33 }
    if (which == 1) { cable = "RG-213"; loss2 = 8.5; loss70 = 15.8 }
    if (which == 2) { cable = "H155"; loss2 = 11.2; loss70 = 19.8 }
    if (which == 3) { cable = "LMR-400"; loss2 = 5; loss70 = 8.9 }
    if (which == 4) { cable = "Westflex 103"; loss2 = 5.3; loss70 = 9.5 }
    run = between(8, 45)
    db2 = loss2 * run / 100
    db70 = loss70 * run / 100
    left2 = 100 * exp(-db2 / 10 * log(10))
    left70 = 100 * exp(-db70 / 10 * log(10))
    subject = "Coax loss: " run " m of " cable " on 2 m and 70 cm"
    say(subject)
    say("")
    para("Before buying a bigger amplifier, work out what the feeder eats. " \
         "This is the run from the shack to my VHF/UHF mast: " run " m of " cable ".")
    say("  Band     Loss per 100 m   Loss of the run   Power reaching the antenna")
    say("  2 m      " sprintf("%5.1f dB", loss2) "         " sprintf("%5.1f dB", db2) \
        "          " sprintf("%3d", left2) " %")
    say("  70 cm    " sprintf("%5.1f dB", loss70) "         " sprintf("%5.1f dB", db70) \
        "          " sprintf("%3d", left70) " %")
    say("")
    para("Loss works on received signals too: every dB lost here is a dB " \
         "less of signal into the receiver. " pick("Connectors add about 0.1 dB each.|" \
         "Water in the cable makes it far worse; tape the outdoor joints.|" \
         "Going to a lower-loss cable was cheaper than a preamplifier."))
}

function psu_repair(    fault, cause, cure, volts, amps) {
    volts = "13.8"
    amps = pick("10|20|25|30|40")
    fault = rnd(5)
    subject = amps " A " volts " V power supply: "
    if (fault == 0) {
        subject = subject "output sags under load"
        cause = "the main reservoir capacitor had dried out and lost most of its capacity"
        cure = "A new 22000 uF 35 V capacitor brought the ripple down from 1.2 V to 60 mV."
    }
    if (fault == 1) {
        subject = subject "crowbar trips on transmit"
        cause = "RF was getting into the sense line of the regulator"
        cure = "Two 10 nF ceramic capacitors across the output terminals and a ferrite on the sense lead cured it."
    }
    if (fault == 2) {
        subject = subject "hum on the audio"
        cause = "one of the four bridge rectifier diodes had gone open circuit"
        cure = "A new 35 A bridge on a proper heatsink; the hum has gone."
    }
    if (fault == 3) {
        subject = subject "no output at all"
        cause = "the mains fuse had blown because the thermal switch of the transformer had stuck"
        cure = "Replaced the thermal switch and the fuse, then ran it on a dummy load for an hour."
    }
    if (fault == 4) {
        subject = subject "output drifts up when warm"
        cause = "a dry joint on the voltage-setting potentiometer"
        cure = "Reflowed the joint and replaced the pot with a multi-turn one, then set the output again."
    }
    say(subject)
    say("")
    para("Symptom: " substr(subject, length(amps " A " volts " V power supply: ") + 1) \
         ". The supply is a " pick("home-built linear one from the club kit|" \
         "second-hand commercial linear unit|switch-mode unit from a rally") ".")
    para("Cause: " cause ".")
    para(cure)
    para("Before closing the case: run it for an hour into a load of " \
         fixed(volts / amps, 2) " ohm, which draws the full " amps " A, and " \
         "measure the ripple with a scope, not a meter.")
}

function kiss_settings(    baud, txdelay, persist, slot) {
    baud = pick("1200|1200|9600")
    txdelay = baud == 1200 ? between(20, 40) : between(8, 15)
    persist = pick("63|63|127|32")
    slot = pick("10|10|5")
    subject = "KISS TNC settings for " baud " bd packet on " pick("2 m|2 m|70 cm")
    say(subject)
    say("")
    para("These settings work on the local " baud " bd channel with the " \
         "BBS and the nodes. Values are in units of 10 ms where the TNC asks for them.")
    say("  TXDELAY    " txdelay "   (" txdelay * 10 " ms before the data starts)")
    say("  PERSIST    " persist)
    say("  SLOTTIME   " slot)
    say("  TXTAIL     " pick("1|2|3"))
    say("  FULLDUP    0")
    say("")
    para("A TXDELAY longer than the radio needs only costs airtime; too " \
         "short and the first bytes of every frame are lost. " \
         pick("Measure it: key up and watch when the carrier settles.|" \
              "Old crystal radios often need 300 ms or more.|" \
              "Synthesised radios from the last twenty years are much quicker."))
}

function battery(    ah, rx, tx, duty, average, hours) {
    ah = pick("7|12|17|26|40")
    rx = pick("0.3|0.4|0.5|0.8")
    tx = pick("2.5|4|8|12|20")
    duty = pick("10|20|25")
    average = rx * (100 - duty) / 100 + tx * duty / 100
    hours = ah * 0.8 / average
    subject = "Battery time for portable: " ah " Ah, " tx " A on transmit"
    say(subject)
    say("")
    para("How long will the battery last on the hill? Work it out from " \
         "the receive current, the transmit current and how much you talk.")
    say("  Battery              " ah " Ah, of which 80 % usable")
    say("  Receive current      " rx " A")
    say("  Transmit current     " tx " A")
    say("  Time transmitting    " duty " %")
    say("  Average current      " fixed(average, 2) " A")
    say("  Expected time        " fixed(hours, 1) " hours")
    say("")
    para(pick("Lead-acid batteries give less in the cold; allow a third less in winter.|" \
              "A lithium iron phosphate battery of the same capacity weighs a third as much.|" \
              "Turning the backlight off saves more than you would think."))
}

function tech_text(call,    kind) {
    kind = rnd(6)
    if (kind == 0) dipole()
    if (kind == 1) ground_plane()
    if (kind == 2) coax_loss()
    if (kind == 3) psu_repair()
    if (kind == 4) kiss_settings()
    if (kind == 5) battery()
    say("73 de " call)
}

# ---------------------------------------------------------------------
# The net schedule: each net has a weekly bulletin.

function nets_setup() {
    net_count = 7
    net_name[1] = "Sunday morning 2 m FM net";   net_when[1] = "Sunday 09:00 UTC"
    net_freq[1] = "145.500 MHz FM";              net_day[1] = "Sun"
    net_name[2] = "80 m SSB ragchew net";         net_when[2] = "Monday 19:30 UTC"
    net_freq[2] = "3.760 MHz LSB";               net_day[2] = "Mon"
    net_name[3] = "Packet users net";             net_when[3] = "Tuesday 20:00 UTC"
    net_freq[3] = "144.800 MHz, 1200 bd";         net_day[3] = "Tue"
    net_name[4] = "Slow CW practice net";          net_when[4] = "Wednesday 19:00 UTC"
    net_freq[4] = "3.555 MHz CW";                 net_day[4] = "Wed"
    net_name[5] = "70 cm repeater net";            net_when[5] = "Thursday 20:00 UTC"
    net_freq[5] = "433.025 MHz FM, 94.8 Hz tone";  net_day[5] = "Thu"
    net_name[6] = "Emergency communications net"; net_when[6] = "Friday 19:00 UTC"
    net_freq[6] = "145.525 MHz FM";              net_day[6] = "Fri"
    net_name[7] = "40 m DX and contest net";       net_when[7] = "Saturday 14:00 UTC"
    net_freq[7] = "7.155 MHz LSB";               net_day[7] = "Sat"
    for (i = 1; i <= net_count; i++)
        net_checkins[i] = between(6, 18)
}

function net_text(week, which, control,    checkins, topic) {
    net_checkins[which] += between(-3, 3)
    if (net_checkins[which] < 3)
        net_checkins[which] = 3
    checkins = net_checkins[which]
    subject = net_name[which] ", week " week
    say(subject)
    say("")
    say("  When       " net_when[which])
    say("  Where      " net_freq[which])
    say("  Control    " control)
    say("")
    topic = pick("antenna problems of the winter|the club field day|" \
                 "what to pack for a portable station|the new repeater keeper|" \
                 "batteries for emergency power|the local packet network|" \
                 "logging programs|the next club construction project|" \
                 "listening reports from members|mobile installations")
    para("Last week " checkins " stations checked in, " between(1, checkins) \
         " of them for the first time. " pick("Conditions were good.|" \
         "Conditions were poor, with a lot of noise.|The repeater was " \
         "off the air for ten minutes; thanks to all who waited.|" \
         "Thanks to the relay stations for passing the traffic."))
    para("This week the open topic is " topic ". Stations are taken in " \
         "call sign order, then late check-ins; please give your name and " \
         "location when you call in.")
    if (rnd(4) == 0)
        para("Schedule note: the net moves " pick("half an hour later|to the " \
             "alternate frequency") " next week because of a contest.")
    say("73 de " control)
}

# ---------------------------------------------------------------------
# Weather reports from the weather station of the site, twice a day.

function wx_setup() {
    split("31 29 31 30 31 30 31 31 30 31 30 31", month_days, " ")
    split("January February March April May June July August September " \
          "October November December", month_name, " ")
    year = 2024; month = 1; day = 1; day_of_year = 1
    anomaly = 0; pressure = 1012; trend_pressure = 0; wind = 10
}

function next_day() {
    day++
    day_of_year++
    if (day > month_days[month]) {
        day = 1
        month++
    }
}

function wx_text(hour, call,    date, dew, humidity, direction, gust, sky, rain, trend) {
    date = sprintf("%04d-%02d-%02d", year, month, day)
    # A normal that warms with the season, a day warmer than its morning,
    # and a wandering difference from the normal.
    anomaly = int(anomaly * 0.7) + between(-3, 3)
    temp = 3 + int(day_of_year / 10) + (hour == 18 ? 3 : -2) + anomaly + rnd(10) / 10
    trend_pressure += between(-2, 2)
    if (trend_pressure > 4) trend_pressure = 4
    if (trend_pressure < -4) trend_pressure = -4
    pressure += trend_pressure
    if (pressure < 970) { pressure = 970; trend_pressure = 2 }
    if (pressure > 1040) { pressure = 1040; trend_pressure = -2 }
    wind += between(-8, 8)
    if (wind < 0) wind = 0
    if (wind > 60) wind = 60
    dew = temp - between(1, 6)
    humidity = 100 - 5 * (temp - dew)
    direction = pick("N|NE|E|SE|S|SW|SW|W|W|NW")
    gust = wind + between(5, 20)
    rain = pressure < 1000 ? between(2, 15) : (pressure < 1010 ? rnd(4) : 0)
    sky = rain > 5 ? "rain" : (rain > 0 ? "showers" : \
          pick("clear|fair|partly cloudy|overcast|mist early"))
    if (temp < 1 && rain > 0)
        sky = "sleet and snow"
    trend = trend_pressure > 0 ? "rising" : (trend_pressure < 0 ? "falling" : "steady")
    subject = "Weather report " date " " sprintf("%02d", hour) ":00 UTC"
    say(subject)
    say("")
    say("Station " call ", " day " " month_name[month] " " year ", " sprintf("%02d", hour) ":00 UTC")
    say("")
    say("  Temperature     " fixed(temp, 1) " C")
    say("  Dew point       " fixed(dew, 1) " C")
    say("  Humidity        " humidity " %")
    say("  Pressure        " pressure " hPa, " trend)
    say("  Wind            " direction " " wind " km/h, gusts " gust " km/h")
    say("  Rain, 12 hours  " rain " mm")
    say("  Sky             " sky)
    say("")
    if (trend == "falling")
        para("Outlook: pressure falling, " pick("wind increasing later|rain " \
             "spreading from the west|becoming unsettled") ".")
    else if (trend == "rising")
        para("Outlook: pressure rising, " pick("becoming drier|clearing " \
             "later|settled for a day or two") ".")
    else
        para("Outlook: little change.")
    if (wind > 45)
        para("Gale warning: take down portable masts and check guy ropes.")
    say("Solar flux " between(110, 190) ", K index " rnd(6) ".")
}

BEGIN {
    seed = 20240101

    # Technical notes: batches by author, in the order they were sent in.
    split("K0RFQ W0QRP N0CALL KD0ANT G0FED PA0LOP M0BAL N0CALL K0RFQ W0QRP " \
          "KD0ANT G0FED PA0LOP M0BAL K0RFQ N0CALL W0QRP G0FED KD0ANT M0BAL " \
          "PA0LOP K0RFQ N0CALL G0FED W0QRP KD0ANT M0BAL PA0LOP", author, " ")
    n = 0
    for (batch = 1; batch <= 28; batch++) {
        count = between(4, 8)
        for (i = 1; i <= count; i++) {
            n++
            start("TECH", batch, author[batch], sprintf("%03d", n))
            tech_text(author[batch])
            finish()
        }
    }

    # The net schedule: one bulletin per net and week, batches by manager.
    nets_setup()
    split("K0NET W0EMC", manager, " ")
    n = 0
    for (week = 1; week <= 24; week++) {
        for (which = 1; which <= net_count; which++) {
            control = which == 6 ? manager[2] : manager[1]
            n++
            # A week of one manager is one batch.
            start("NETS", 2 * week - (which == 6 ? 0 : 1), control, sprintf("%03d", n))
            net_text(week, which, control)
            finish()
        }
    }

    # Weather: 115 days, a report at 06:00 and 18:00, filed in two runs,
    # so that the database of 200 files has wrapped.
    wx_setup()
    n = 0
    for (d = 1; d <= 115; d++) {
        for (h = 6; h <= 18; h += 12) {
            n++
            start("WX", n <= 150 ? 1 : 2, "N0DEM-13", sprintf("%03d", n))
            wx_text(h, "N0DEM-13")
            finish()
        }
        next_day()
    }
}
'
