#!/usr/bin/env bash
# Rings one sound file through the real program (a copy of the built program
# folder, headless) into a raw file and prints its peak level in dBFS.
# Usage: scripts/bell-loudness.sh <build dir> <sound file>
# Example: compare a MIDI bell with a WAV of the same music.
set -euo pipefail
build=$(realpath "$1"); sound=$(realpath "$2")
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cp -r "$build/Lakri" "$work/prog"
mkdir -p "$work/home/config/Lakri" && chmod 700 "$work/home"
cat > "$work/home/config/Lakri/settings.json" <<JSON
{"Config": {"SoundSink": "audioconvert ! audio/x-raw,format=S16LE ! filesink location=$work/out.raw sync=true"}}
JSON
python3 - "$work/prog/Lakri.db3" "$sound" <<'PY'
import datetime, sqlite3, sys
days = ["SENIN", "SELASA", "RABU", "KAMIS", "JUMAT", "SABTU", "MINGGU"]
at = datetime.datetime.now() + datetime.timedelta(seconds=3)
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO Data VALUES (?, ?, ?, 'UJI', ?, 99999)",
           (days[at.weekday()], at.strftime("%H:%M:%S"), sys.argv[2], at.weekday() + 1))
db.commit()
PY
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/home" LC_TIME=id_ID.UTF-8 \
    QT_QPA_PLATFORM=offscreen timeout 12 "$work/prog/lakri" 2>/dev/null || true
python3 - "$work/out.raw" <<'PY'
import array, math, sys
samples = array.array("h", open(sys.argv[1], "rb").read())
peak = max((abs(s) for s in samples), default=0)
print(f"{sys.argv[1]}: {len(samples)} samples, peak " + (f"{20 * math.log10(peak / 32768):.1f} dBFS" if peak else "silent"))
PY
