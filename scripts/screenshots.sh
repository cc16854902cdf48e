#!/usr/bin/env bash
# Takes the README's screenshots of the built program under a private X
# server with a window manager and a panel: each clock skin (and the three
# side by side), the popup menu
# and the tray balloon; the settings window's tabs (the Kalender tab over a sample calendar) and the backup dialog. Usage: scripts/screenshots.sh [build folder] [output folder]
set -euo pipefail
build=$(realpath "${1:-build}")
out=$(realpath -m "${2:-docs}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# A copy of the built program folder: the sample calendar below never touches the build's schedule.
cp -a "$build/Lakri" "$work/Lakri"
program="$work/Lakri/lakri"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" &
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
sleep 0.7
tint2 >/dev/null 2>&1 &
sleep 0.7
xsetroot -solid '#3a6ea5'

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime" LANG=id_ID.UTF-8
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Lakri" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

settings() { printf '{"Config": {"SoundSink": "fakesink sync=true", "X": "3000", "Y": "1500"%s}}\n' "$1" \
    >"$XDG_CONFIG_HOME/Lakri/settings.json"; }
start() { "$program" 2>/dev/null & pid=$!; sleep 2; }
stop() { kill "$pid"; wait "$pid" 2>/dev/null || true; }
shot() { import -window root -crop "$1" +repage "$out/$2"; }

# The clock sits at 200,100 (3000, 1500 twips at 96 dpi).
for skin in Aqua Matrix Digital; do
    settings ", \"Skins\": \"$skin\""
    start
    shot 155x128+180+80 "clock-$(echo "$skin" | tr 'A-Z' 'a-z').png"
    stop
done
convert "$out/clock-aqua.png" "$out/clock-matrix.png" "$out/clock-digital.png" +append "$out/clock-faces.png"

settings ""
start
xdotool mousemove 240 160 click 3
sleep 0.7
shot 300x290+180+80 menu.png
xdotool key Down Down Down Down Return
sleep 2
shot 330x140+470+460 tray-balloon.png
stop

# Two more timetables and a calendar for the Kalender tab, around this month: an exam week, a
# day off inside it, the semester break, and the fasting month further on.
month=$(date +%Y-%m)
later=$(date -d "$(date +%Y-%m-15) +2 months" +%Y-%m)
sqlite3 "$work/Lakri/Lakri.db3" <<SQL
CREATE TABLE IF NOT EXISTS DaftarJadwal (Nama TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS Jadwal (Nama TEXT, Hari TEXT, Jam TEXT, Data TEXT, Ket TEXT, idHr INTEGER, id INTEGER);
CREATE TABLE IF NOT EXISTS Kalender (id INTEGER PRIMARY KEY, Mulai TEXT, Sampai TEXT, Jadwal TEXT, Ket TEXT);
INSERT INTO DaftarJadwal VALUES ('RAMADAN'), ('UJIAN');
INSERT INTO Jadwal SELECT 'RAMADAN', Hari, Jam, Data, Ket, idHr, id FROM Data WHERE id > 0;
INSERT INTO Jadwal SELECT 'UJIAN', Hari, Jam, Data, Ket, idHr, id FROM Data WHERE id > 0 AND Jam < '11:00:00';
INSERT INTO Kalender VALUES (1, '$month-07', '$month-12', 'UJIAN', 'Penilaian akhir semester'),
    (2, '$month-10', '$month-10', 'LIBUR', 'Cuti bersama'),
    (3, '$month-21', '$month-28', 'LIBUR', 'Libur semester'),
    (4, '$later-01', '$later-28', 'RAMADAN', 'Bulan puasa');
SQL

# The settings window, opened from the clock's menu, one picture per tab;
# the options tab shows stored options (repeat and a power-off time).
settings ', "Repeat": "Y", "ShutD": "07:30"'
start
xdotool mousemove 240 160 click 3
sleep 0.5
xdotool key Down Down Down Return
sleep 1.5
window=$(xdotool search --name '^Pengaturan$' | head -1)
grab() { import -window "$window" -frame "$out/$1" 2>/dev/null || import -window "$window" "$out/$1"; }
# The schedule tab: the whole shipped week (the day filter has the focus), the
# copy frame on Monday, and the editor in new mode with a time and a day typed.
xdotool key Home
sleep 0.5
grab settings-jadwal.png
xdotool key Down alt+o
sleep 0.5
grab settings-jadwal-copy.png
xdotool key alt+b
sleep 0.5
xdotool key alt+b
sleep 0.5
# Hour and minute (two digits move on by themselves), Enter to the day list,
# Monday ticked; back to the description; further back to the sound list.
xdotool type --delay 80 0715
xdotool key Return
sleep 0.3
xdotool key space shift+Tab shift+Tab shift+Tab
xdotool type --delay 80 "masuk jam pelajaran ke-1"
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Down
sleep 0.5
grab settings-jadwal-baru.png
xdotool key alt+t
xdotool key alt+p
sleep 0.5
grab settings-pengaturan.png
# The backup's file dialog, over the settings window.
xdotool key alt+b
sleep 1
import -window root -crop 640x520+80+40 +repage "$out/settings-backup-dialog.png"
xdotool key Escape
sleep 0.5
xdotool key alt+c
sleep 0.5
grab settings-cara-pakai.png
# The Kalender tab: this month coloured by the sample calendar, its legend and ranges.
xdotool key alt+k
sleep 0.5
grab settings-kalender.png

# The network tab: the page's address and its QR code.
xdotool key alt+i
sleep 0.5
grab settings-jaringan.png
stop
echo "screenshots written to $out"
