# Writes the door file and the read and listing state files of COUNT
# users (B00000 on) into the site in DIR, as a busy site would hold them:
# every user has opened TECH, listed and searched.
BEGIN {
    for (u = 0; u < count; u++) {
        name = sprintf("B%05d", u)
        door = dir "/doors/" name ".BAT"
        printf "@GOTO TECH\r\nTECH %-4d .%03d   N0CALL,RADIAL\r\n", u % 50 + 1, u % 1000 > door
        printf ":TECH\r\n@ECHO OFF\r\nQUELVAN !TECH @%%1 %%2 %%3 %%4 %%5 %%6 %%7 %%8 %%9\r\nEXIT\r\n" > door
        close(door)
        next_file = dir "/" name ".NXT"
        printf "%s\r\nTECH\r\n.%03d\r\n.%03d\r\n", name, u % 1000, (u + 1) % 1000 > next_file
        close(next_file)
        more = dir "/" name ".MOR"
        printf "%s\r\nTECH\r\n 899 \r\n 50 \r\n 0 \r\n", name > more
        close(more)
    }
}
