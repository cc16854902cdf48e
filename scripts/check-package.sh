#!/usr/bin/env bash
# Builds the Debian package from a finished build tree and checks it without
# installing it: what it holds, its control data, the menu entry and service,
# its maintainer scripts run against a scratch root (first install, upgrade,
# removal, purge), and lintian.
#   bash scripts/check-package.sh build
set -euo pipefail

build=$(realpath "${1:?usage: check-package.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check() { # description, command...
    local what=$1
    shift
    "$@" || fail "$what"
}

echo "== cpack"
rm -f "$build"/package/lakri_*.deb
if ! (cd "$build" && cpack -G DEB --config CPackConfig.cmake) >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack" >&2
    exit 1
fi
debs=("$build"/package/lakri_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one package, got: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
echo "$deb"

echo "== contents"
root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb --contents "$deb" >"$work/contents"
# Every file, link and folder, against the layout documented in the README.
(cd "$root" && find . -mindepth 1 \( -type f -o -type l \) | sort) >"$work/found"
cat >"$work/expected" <<'EOF'
./lib/systemd/system/lakri-bel.service
./usr/bin/lakri
./usr/bin/vemtra
./usr/lib/lakri/Backup
./usr/lib/lakri/Lakri.db3
./usr/lib/lakri/Skins
./usr/lib/lakri/Sound
./usr/lib/lakri/lakri
./usr/share/applications/lakri.desktop
./usr/share/doc/lakri/changelog.Debian.gz
./usr/share/doc/lakri/PANDUAN.md
./usr/share/doc/lakri/README.md
./usr/share/doc/lakri/copyright
./usr/share/icons/hicolor/64x64/apps/lakri.png
./usr/share/lakri/Lakri.db3
./usr/share/man/man1/lakri.1.gz
./usr/share/man/man1/vemtra.1.gz
./usr/share/lakri/Sound/Penutup.mp3
./usr/share/lakri/Sound/Pembuka.mp3
EOF
sort -o "$work/expected" "$work/expected"
grep -v '^\./usr/share/lakri/Skins/' "$work/found" >"$work/found-no-skins" || true
check "files differ from the documented layout:
$(diff "$work/expected" "$work/found-no-skins")" cmp -s "$work/expected" "$work/found-no-skins"
for skin in aqua.ico matrix.ico DCClock.bmp lakri.png jadwal.ico atur.ico cara.ico; do
    check "skin $skin missing" test -f "$root/usr/share/lakri/Skins/$skin"
done
link_is() { [ "$(readlink "$root$1")" = "$2" ] || { echo "  $1 -> $(readlink "$root$1")" >&2; false; }; }
check "the program folder's schedule links to /var/lib/lakri" link_is /usr/lib/lakri/Lakri.db3 /var/lib/lakri/Lakri.db3
check "the program folder's Sound links to /var/lib/lakri" link_is /usr/lib/lakri/Sound /var/lib/lakri/Sound
check "the program folder's Backup links to /var/lib/lakri" link_is /usr/lib/lakri/Backup /var/lib/lakri/Backup
check "the program folder's Skins link to /usr/share/lakri" link_is /usr/lib/lakri/Skins ../../share/lakri/Skins
check "lakri on the PATH links to the program" link_is /usr/bin/lakri ../lib/lakri/lakri
check "no file of the package lies in /var: the school's files are not package files" \
    bash -c "! grep -q ' \./var/' '$work/contents'"
check "every entry belongs to root" bash -c "awk '{print \$2}' '$work/contents' | grep -qv '^root/root$' && exit 1 || exit 0"
check "the shipped schedule is the built one" cmp -s "$root/usr/share/lakri/Lakri.db3" "$build/Lakri/Lakri.db3"
check "the programs are stripped" bash -c "! file '$root/usr/lib/lakri/lakri' '$root/usr/bin/vemtra' | grep -q 'not stripped'"

echo "== control"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for need in libqt6widgets6 libqt6gui6 libsqlite3-0 libsodium23 libgstreamer1.0-0 gstreamer1.0-plugins-base \
    gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-plugins-bad gstreamer1.0-libav \
    gstreamer1.0-alsa timgm6mb-soundfont fonts-liberation locales adduser xdg-utils; do
    check "Depends lacks $need" grep -qE "(^|[ ,|])$need([ ,(|]|$)" <<<"$depends"
done
check "package name" test "$(dpkg-deb -f "$deb" Package)" = lakri
check "version is the program's" grep -q '^3\.8-' <<<"$(dpkg-deb -f "$deb" Version)"
dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    check "$script missing or not executable" test -x "$work/control/$script"
    check "$script is not valid sh" sh -n "$work/control/$script"
    if command -v shellcheck >/dev/null; then
        check "shellcheck $script" shellcheck -s sh "$work/control/$script"
    fi
done

echo "== menu entry and service"
check "desktop entry" desktop-file-validate "$root/usr/share/applications/lakri.desktop"
entry() { sed -n "s/^$1=//p" "$root/usr/share/applications/lakri.desktop"; }
check "menu entry starts lakri" test "$(entry Exec)" = lakri
check "menu entry's icon is in the hicolor theme" test -f "$root/usr/share/icons/hicolor/64x64/apps/$(entry Icon).png"
check "menu entry in Education" grep -q 'Education' <<<"$(entry Categories)"
unit=$root/lib/systemd/system/lakri-bel.service
if command -v systemd-analyze >/dev/null; then
    # The unit names the installed program: check a copy that names the extracted one.
    sed "s#^ExecStart=/#ExecStart=$root/#" "$root/lib/systemd/system/lakri-bel.service" >"$work/lakri-bel.service"
    check "systemd unit" systemd-analyze verify "$work/lakri-bel.service"
fi
for line in 'User=lakri' 'ExecStart=/usr/lib/lakri/lakri' 'WantedBy=multi-user.target'; do
    check "unit lacks $line" grep -qx "$line" "$unit"
done
check "unit runs offscreen with the Indonesian day names" grep -q '^Environment=.*QT_QPA_PLATFORM=offscreen.*LC_TIME=id_ID.UTF-8' "$unit"

echo "== maintainer scripts against a scratch root"
# dpkg's own sequence for each step, with DPKG_ROOT pointing at the scratch
# root and every command that reaches outside it replaced by a recorder.
stubs=$work/stubs
calls=$work/calls
mkdir -p "$stubs"
for cmd in addgroup adduser deluser delgroup chown locale-gen systemctl deb-systemd-helper deb-systemd-invoke; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$cmd" "$calls" >"$stubs/$cmd"
done
# getent knows the administrator who ran apt, not yet the package's accounts.
# shellcheck disable=SC2016 # the stub expands its own arguments
printf '#!/bin/sh\necho "getent $*" >>"%s"\n[ "$2" = guru ] && echo "guru:x:1000:1000::/home/guru:/bin/bash"\n[ "$2" = guru ]\n' \
    "$calls" >"$stubs/getent"
# A machine whose locales lack Indonesian.
printf '#!/bin/sh\nprintf "C\\nC.utf8\\nPOSIX\\nen_US.utf8\\n"\n' >"$stubs/locale"
chmod +x "$stubs"/*
mkdir -p "$root/etc"
printf '# en_US.UTF-8 UTF-8\n# id_ID.UTF-8 UTF-8\n' >"$root/etc/locale.gen"
run_script() { # script, arguments...
    local script=$1
    shift
    echo "--- $script $*" >>"$calls"
    env PATH="$stubs:$PATH" DPKG_ROOT="$root" SUDO_USER=guru DPKG_MAINTSCRIPT_PACKAGE=lakri \
        sh "$work/control/$script" "$@" || fail "$script $* exited with $?"
}
called() { grep -qx -- "$1" "$calls" || { echo "  not called: $1" >&2; false; }; }
mode_of() { stat -c %a "$root$1"; }
state=/var/lib/lakri

# First install.
run_script postinst configure
check "schedule placed on the first install" cmp -s "$root$state/Lakri.db3" "$root/usr/share/lakri/Lakri.db3"
check "chimes placed on the first install" cmp -s "$root$state/Sound/Pembuka.mp3" "$root/usr/share/lakri/Sound/Pembuka.mp3"
check "Backup folder made" test -d "$root$state/Backup"
for dir in "$state" "$state/Sound" "$state/Backup"; do
    check "$dir is group-writable and passes its group on" test "$(mode_of "$dir")" = 2775
    check "$dir belongs to the group lakri" called "chown root:lakri $root$dir"
done
check "schedule is group-writable" test "$(mode_of "$state/Lakri.db3")" = 664
check "the bell box's home belongs to it" called "chown lakri:lakri $root/var/lib/lakri-bel"
check "group lakri created" called "addgroup --system --quiet lakri"
check "bell-box account created" grep -q '^adduser --system .* lakri$' "$calls"
check "installing administrator joins the group" called "adduser --quiet guru lakri"
check "Indonesian locale enabled" grep -qx 'id_ID.UTF-8 UTF-8' "$root/etc/locale.gen"
check "other locales left alone" grep -qx '# en_US.UTF-8 UTF-8' "$root/etc/locale.gen"
check "locales generated" grep -q "^locale-gen" "$calls"
check "service state recorded" called "deb-systemd-helper update-state lakri-bel.service"
check "service never enabled by the package" bash -c "! grep -q 'enable' '$calls'"

# The school makes the program its own.
printf 'jadwal sekolah' >"$root$state/Lakri.db3"
printf 'rekaman sekolah' >"$root$state/Sound/Pembuka.mp3"
rm "$root$state/Sound/Penutup.mp3"
printf 'jadwal puasa' >"$root$state/Backup/puasa.db3"
snapshot() { (cd "$root$state" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(snapshot)

# Upgrade to a rebuilt package: old prerm, new files, old postrm, new postinst.
run_script prerm upgrade 3.8-2
dpkg-deb -x "$deb" "$root"
run_script postrm upgrade 3.8-2
run_script postinst configure 3.8-1
check "an upgrade keeps the school's schedule, sounds and backups (a deleted chime stays deleted)" \
    test "$(snapshot)" = "$before"

# Reinstall of the same version.
run_script prerm upgrade 3.8-1
run_script postrm upgrade 3.8-1
run_script postinst configure 3.8-1
check "a reinstall keeps the school's files" test "$(snapshot)" = "$before"

# Removal: the package's files go, the school's stay.
run_script prerm remove
rm -rf "${root:?}/usr" "${root:?}/lib"
run_script postrm remove
check "a removal keeps the school's files" test "$(snapshot)" = "$before"
check "a removal keeps the accounts" bash -c "! grep -q '^del' '$calls'"

# Install again after the removal: still the school's files.
dpkg-deb -x "$deb" "$root"
run_script postinst configure 3.8-1
check "installing again after a removal keeps the school's files" test "$(snapshot)" = "$before"

# Purge takes everything.
run_script prerm remove
rm -rf "${root:?}/usr" "${root:?}/lib"
run_script postrm remove
run_script postrm purge
check "a purge removes the school's files" test ! -e "$root$state"
check "a purge removes the bell box's home" test ! -e "$root/var/lib/lakri-bel"
check "a purge forgets the service" called "deb-systemd-helper purge lakri-bel.service"

echo "== lintian"
if lintian --fail-on error --display-info "$deb" >"$work/lintian" 2>&1; then
    cat "$work/lintian"
else
    cat "$work/lintian"
    fail "lintian reports errors"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package ok: $deb"
