# Writes COUNT texts of about SIZE bytes into DIR (T0000.TXT on), DOS text:
# a subject line, lines of radio words, and a last line ENDMARK and the
# text's number, so that a search for ENDMARK reads every text to its end.
BEGIN {
    srand(7)
    n = split("antenna tuner coax balun dipole yagi beam rotator amplifier preamp " \
              "filter transceiver receiver packet node digipeater beacon modem " \
              "terminal satellite propagation ionosphere contest award license " \
              "station grid locator frequency band meter watt ohm impedance swr " \
              "ground radial vertical loop feedline connector solder battery solar " \
              "mast tower guy insulator choke ferrite capacitor inductor resistor " \
              "crystal oscillator mixer", w, " ")
    for (t = 0; t < count; t++) {
        f = sprintf("%s/T%04d.TXT", dir, t)
        printf "Notes on %s number %d\r\n", w[int(rand() * n) + 1], t > f
        len = 0
        while (len < size) {
            line = ""
            while (length(line) < 70)
                line = line w[int(rand() * n) + 1] " "
            printf "%s\r\n", line > f
            len += length(line) + 2
        }
        printf "ENDMARK %d\r\n", t > f
        close(f)
    }
}
