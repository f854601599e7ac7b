#!/bin/sh
# Runs the installed units under a real systemd on a machine whose init is
# not systemd: a systemd of its own as process 1 of new PID, mount, UTS,
# IPC, network and cgroup namespaces, with its own /run, /tmp, /var/tmp and
# console, and no unit but quelvan.socket, quelvan@.service and empty
# stand-ins for the targets they are ordered against. A user's session then
# goes through the socket on the namespace's loopback address, with every
# sandbox setting of the service in force, and the service's process is
# read from /proc halfway: its system call filter, privileges,
# capabilities, user mapping, namespaces and mounts.
#
#   sh packaging/try-units.sh CALL DATABASE
#
# As root, with the package installed and DATABASE offered by the site.
# Exit status 0 when the session and the sandbox are as they should be, 1
# when not, 77 when this machine cannot run the trial (systemd is its init,
# or its cgroup layout is not the hybrid one this script sets up). Nothing
# of the machine's own is started or changed; everything the script starts
# is killed at the end, and the cgroups it made are removed.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 CALL DATABASE" >&2; exit 2; }
call=$1
database=$2
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root" >&2; exit 2; }
[ -f /lib/systemd/system/quelvan@.service ] || { echo "$0: the package is not installed" >&2; exit 2; }
if [ -d /run/systemd/system ]; then
    echo "$0: systemd is this machine's init: start quelvan.socket there instead"
    exit 77
fi
if [ ! -d /sys/fs/cgroup/systemd ] || [ ! -d /sys/fs/cgroup/unified ] ||
    ! unshare --pid --fork --mount --net --cgroup true 2>/dev/null; then
    echo "$0: this machine cannot make the namespaces and cgroups of the trial"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quelvan-units.XXXXXX")
chmod 0755 "$work"
cgroup=quelvan-units.$$
starter=
manager=
client=
cleanup() {
    for pid in $client $manager $starter; do
        kill -KILL "$pid" 2>/dev/null || true
        while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
    done
    for hierarchy in systemd unified; do
        if [ -d "/sys/fs/cgroup/$hierarchy/$cgroup" ]; then
            find "/sys/fs/cgroup/$hierarchy/$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
fail() {
    echo "$0: $*" >&2
    for file in probe console; do
        if [ -s "$work/$file" ]; then
            echo "-- $file" >&2
            cat "$work/$file" >&2
        fi
    done
    exit 1
}

# The units: the package's two, and empty stand-ins for the targets and
# the slice that every service and socket is ordered against.
units=$work/units
mkdir -p "$units"
cp /lib/systemd/system/quelvan.socket /lib/systemd/system/quelvan@.service "$units/"
for target in sysinit basic sockets shutdown network paths timers; do
    printf '[Unit]\nDescription=%s (stand-in)\n' "$target" >"$units/$target.target"
done
printf '[Unit]\nDescription=the trial\nWants=quelvan.socket\n' >"$units/trial.target"
printf '[Unit]\nDescription=system slice (stand-in)\n[Slice]\n' >"$units/system.slice"
: >"$work/console"

# Inside the namespaces: fresh /proc, /run, /tmp and /var/tmp, a file for
# the console, a cgroup tree rooted at the cgroup made for the run (the
# named systemd hierarchy and the unified one), then systemd.
cat >"$work/inner" <<EOF
set -e
mount -t proc proc /proc
mount --bind $work/console /dev/console
mount -t tmpfs tmpfs /run
cp -R $units /run/units
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /var/tmp
mount -t tmpfs tmpfs /sys/fs/cgroup
mkdir /sys/fs/cgroup/systemd /sys/fs/cgroup/unified
mount -t cgroup -o none,name=systemd cgroup /sys/fs/cgroup/systemd
mount -t cgroup2 cgroup2 /sys/fs/cgroup/unified
exec env -i container=quelvan-trial SYSTEMD_UNIT_PATH=/run/units \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin /lib/systemd/systemd --system \
    --unit=trial.target --log-target=console --log-level=info --log-color=no --show-status=no
EOF
for hierarchy in systemd unified; do
    mkdir "/sys/fs/cgroup/$hierarchy/$cgroup"
done
sh -c "echo \$\$ >/sys/fs/cgroup/systemd/$cgroup/cgroup.procs
       echo \$\$ >/sys/fs/cgroup/unified/$cgroup/cgroup.procs
       exec unshare --pid --fork --mount --propagation private --uts --ipc --net --cgroup \
           sh $work/inner" </dev/null >"$work/starter.log" 2>&1 &
starter=$!
# The children of a process, one a line.
children() { cat /proc/"$1"/task/*/children 2>/dev/null | tr -s ' ' '\n' | sed '/^$/d'; }
# The manager is the child that unshare forked.
for _ in $(seq 100); do
    manager=$(children "$starter")
    [ -n "$manager" ] && break
    sleep 0.1
done
[ -n "$manager" ] || fail "systemd did not start: $(cat "$work/starter.log")"
in_net() { nsenter -t "$manager" -n "$@"; }
# Listening on 127.0.0.1:6300, as the namespace's /proc/net/tcp shows it
# (no trial connection, which would start a service of its own).
listening=no
for _ in $(seq 100); do
    if in_net cat /proc/net/tcp | awk '$2 == "0100007F:189C" && $4 == "0A" { found = 1 } END { exit !found }'; then
        listening=yes
        break
    fi
    sleep 0.1
done
[ "$listening" = yes ] || fail "quelvan.socket does not listen on 127.0.0.1:6300"

# The session as a node runs it: the callsign first, CR line ends. The
# client stops after DOOR I's reply (its version line) until the service's
# process has been read, and then goes on.
mkfifo "$work/go"
# shellcheck disable=SC2016 # the client script expands its own arguments
in_net bash -c '
exec 3<>/dev/tcp/127.0.0.1/6300
printf "%s\rDOOR I\r" "$1" >&3
while IFS= read -r line <&3; do
    printf "%s\n" "$line"
    case $line in Vorlen\ V*) break ;; esac
done
read -r _ <"$2"
printf "DOOR GOTO %s\rLIST\rBYE\r" "$3" >&3
cat <&3
' client "$call" "$work/go" "$database" >"$work/session" 2>&1 &
client=$!
for _ in $(seq 100); do
    grep -q '^Vorlen V' "$work/session" && break
    sleep 0.1
done
grep -q '^Vorlen V' "$work/session" || fail "no reply to DOOR I: $(cat "$work/session")"

service=$(children "$manager")
[ -n "$service" ] && [ "$(echo "$service" | wc -l)" -eq 1 ] ||
    fail "the manager has not one child but '$service'"
status() { sed -n "s/^$1:[[:space:]]*//p" "/proc/$service/status"; }
own() { [ "$(readlink "/proc/$service/ns/$1")" != "$(readlink "/proc/$manager/ns/$1")" ]; }
mount_options() { awk -v p="$1" '$5 == p { o = $6 } END { print o }' "/proc/$service/mountinfo"; }
{
    echo "user $(status Uid | awk '{print $1}'), no new privileges $(status NoNewPrivs)," \
        "seccomp $(status Seccomp), capabilities $(status CapEff) bounded by $(status CapBnd)"
    echo "uid map: $(tr -s ' \n' '  ' <"/proc/$service/uid_map")"
    for ns in net mnt user ipc uts; do
        if own "$ns"; then echo "$ns namespace: its own"; else echo "$ns namespace: shared"; fi
    done
    for path in / /var/lib/quelvan /tmp /home /dev; do
        echo "mount $path: $(mount_options "$path")"
    done
} >"$work/probe"
echo go >"$work/go"
wait "$client" || true
client=

echo "-- the session through quelvan.socket"
tr -d '\r' <"$work/session"
echo "-- the service's process, as the kernel shows it"
cat "$work/probe"

uid=$(id -u quelvan)
for wanted in "user $uid, no new privileges 1, seccomp 2, capabilities 0000000000000000 bounded by 0000000000000000" \
    "net namespace: its own" "mnt namespace: its own" "user namespace: its own" \
    "mount /: ro,*" "mount /var/lib/quelvan: rw,*" "mount /home: ro,*"; do
    found=no
    while IFS= read -r line; do
        # shellcheck disable=SC2254 # the wanted line is a pattern
        case $line in $wanted) found=yes ;; esac
    done <"$work/probe"
    [ "$found" = yes ] || fail "the service's process lacks '$wanted'"
done
for line in "The $database" "database door has been opened by $call" "73 $call, goodbye."; do
    grep -qF "$line" "$work/session" || fail "the session lacks '$line'"
done
echo "$0: a session ran through quelvan.socket in the service's sandbox"
