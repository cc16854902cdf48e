#!/usr/bin/env bash
# What a second local account can do to the first account's running Lakri.
# Two plain accounts are played with setpriv (so this must run as root): the
# teacher, uid 4001, runs Lakri; the student, uid 65534 ("nobody"), tries to
# stop, silence, double or read it. Lakri runs without a runtime folder, as on
# a school computer without a login manager, headless, with a silent or
# recorded sound output and a stand-in systemctl. Prints one line per check.
# Usage (as root, on a test machine): scripts/second-account-check.sh [build folder]
set -uo pipefail
build=$(realpath "${1:-build}")
[ "$(id -u)" = 0 ] || { echo "run as root: the second account is played with setpriv"; exit 2; }

work=$(mktemp -d /tmp/lakri-accounts.XXXXXX)
chmod 755 "$work"
uid=4001
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; rmdir "/tmp/lakri-$uid" 2>/dev/null' EXIT
cp -r "$build/Lakri" "$work/program"
home="$work/teacher"
mkdir -p "$home/.config/Lakri" "$work/bin"
chmod 755 "$home"
printf '#!/bin/sh\necho "$@" >>%s/out/poweroff.log\n' "$work" >"$work/bin/systemctl"
chmod +x "$work/bin/systemctl"
printf '{"Config": {"SoundSink": "fakesink sync=true"}}\n' >"$home/.config/Lakri/settings.json"
chmod 644 "$home/.config/Lakri/settings.json" # as an older version left it
mkdir -p "$work/out"
chown -R "$uid:$uid" "$home" "$work/program" "$work/out"
teacher=(setpriv --reuid="$uid" --regid="$uid" --clear-groups env -i PATH="$work/bin" HOME="$home"
    XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8)
student() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
say() { if eval "$2"; then echo "OK    $1"; else echo "FAIL  $1"; fi; }
copies() { pgrep -c -f "^$work/program/lakri\$" || true; }

# The student comes first: the old fallback folder and the old channel's name.
student mkdir -p "/tmp/lakri-$uid"
student /usr/bin/python3 - "$uid" <<'PY' &
import hashlib, socket, sys
uid = sys.argv[1]
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0lakri-%s-" % uid + hashlib.sha1(b"/tmp/lakri-%s/lakri.lock" % uid.encode()).hexdigest()[:16])
s.listen(8)
s.settimeout(30)
try:
    while True:
        c, _ = s.accept(); c.sendall(b"ok\n"); c.close()
except OSError:
    pass
PY
sleep 0.5

"${teacher[@]}" "$work/program/lakri" 2>"$work/teacher.log" &
first=$!
sleep 3
say "the teacher's Lakri starts although the student squatted /tmp/lakri-$uid and the old name" "kill -0 $first"
run="$home/.cache/lakri-run"
say "its lock and channel are in $run, mode 700" "[ \"\$(stat -c %a $run)\" = 700 ]"

result=$(student /usr/bin/python3 - "$run/lakri.socket" <<'PY'
import socket, sys
reached = 0
for _ in range(200):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(sys.argv[1]); s.sendall(b"activate\n"); reached += 1
    except OSError:
        pass
    s.close()
print(reached)
PY
)
say "200 connections from the student: none reaches the channel" "[ '$result' = 0 ]"
say "the student cannot put a file beside the lock" "! student touch '$run/x' 2>/dev/null"

say "the student cannot read the teacher's settings" "! student cat '$home/.config/Lakri/settings.json' >/dev/null 2>&1"

timeout 10 "${teacher[@]}" "$work/program/lakri" 2>>"$work/teacher.log"
say "a second start by the teacher is answered and ends (status 0)" "[ $? = 0 ]"
say "one copy runs" "[ \"\$(copies)\" = 1 ]"

kill "$first"
wait "$first" 2>/dev/null
printf 'sampah' >"$run/lakri.lock"
"${teacher[@]}" "$work/program/lakri" 2>>"$work/teacher.log" &
first=$!
sleep 3
say "a lock file holding garbage does not stop a start" "kill -0 $first"
timeout 10 "${teacher[@]}" "$work/program/lakri" 2>>"$work/teacher.log"
say "nor lets a second copy run beside it" "[ \"\$(copies)\" = 1 ]"
kill -9 "$first"
wait "$first" 2>/dev/null
"${teacher[@]}" "$work/program/lakri" 2>>"$work/teacher.log" &
first=$!
sleep 3
say "after kill -9 of the holder the next start runs" "kill -0 $first"

# A bell five seconds ahead while the student hammers the channel: it rings at its second.
days=(SENIN SELASA RABU KAMIS JUMAT SABTU MINGGU)
at=$(date -d '+5 seconds' +%s)
sqlite3 "$work/program/Lakri.db3" "INSERT INTO Data VALUES ('${days[$(date -d @"$at" +%u) - 1]}',
    '$(date -d @"$at" +%H:%M:%S)', 'Sound/Pembuka.mp3', 'UJI', $(date -d @"$at" +%u), 999)"
student /usr/bin/python3 - "$run/lakri.socket" "$at" <<'PY' &
import resource, socket, sys, time
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 65536), hard))
held = []  # connections kept open, to use up the teacher's open-file limit
while time.time() < float(sys.argv[2]) + 2:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(sys.argv[1])
        held.append(s)
    except OSError:
        s.close()
PY
printf '{"Config": {"SoundSink": "filesink location=%s/out/bells.raw sync=true"}}\n' "$work" \
    >"$home/.config/Lakri/settings.json"
kill "$first"
wait "$first" 2>/dev/null
"${teacher[@]}" LANG=id_ID.UTF-8 "$work/program/lakri" 2>>"$work/teacher.log" &
first=$!
sleep 1
while [ "$(date +%s)" -lt "$at" ]; do sleep 0.02; done
before=$(stat -c %s "$work/out/bells.raw" 2>/dev/null || echo 0)
sleep 1
after=$(stat -c %s "$work/out/bells.raw" 2>/dev/null || echo 0)
say "a bell due while the student floods the channel rings within its second ($before -> $after bytes)" \
    "[ $after -gt $before ]"
say "the power-off stand-in was never called" "[ ! -e '$work/out/poweroff.log' ]"
