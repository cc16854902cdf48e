#!/usr/bin/env bash
# Builds the Debian package from a finished build tree and checks it without
# installing it: what it holds, its control data, the menu entry and service,
# its maintainer scripts run against a scratch root (first install, upgrade,
# removal, purge, with the group's members and an outsider played; as root
# only, otherwise skipped with status 77), and lintian.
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
./usr/lib/lakri/lakri-bel
./usr/lib/lakri/lakri-render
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
check "the program folder's schedule links to its folder in /var/lib/lakri" link_is /usr/lib/lakri/Lakri.db3 /var/lib/lakri/Jadwal/Lakri.db3
check "the program folder's Sound links to /var/lib/lakri" link_is /usr/lib/lakri/Sound /var/lib/lakri/Sound
check "the program folder's Backup links to /var/lib/lakri" link_is /usr/lib/lakri/Backup /var/lib/lakri/Backup
check "the program folder's Skins link to /usr/share/lakri" link_is /usr/lib/lakri/Skins ../../share/lakri/Skins
check "lakri on the PATH links to the program" link_is /usr/bin/lakri ../lib/lakri/lakri
check "no file of the package lies in /var: the school's files are not package files" \
    bash -c "! grep -q ' \./var/' '$work/contents'"
check "every entry belongs to root" bash -c "awk '{print \$2}' '$work/contents' | grep -qv '^root/root$' && exit 1 || exit 0"
check "the shipped schedule is the built one" cmp -s "$root/usr/share/lakri/Lakri.db3" "$build/Lakri/Lakri.db3"
check "the programs are stripped" bash -c "! file '$root/usr/lib/lakri/lakri' '$root/usr/lib/lakri/lakri-bel' '$root/usr/lib/lakri/lakri-render' '$root/usr/bin/vemtra' | grep -q 'not stripped'"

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
for line in 'User=lakri' 'ExecStart=/usr/lib/lakri/lakri-bel' 'WantedBy=multi-user.target'; do
    check "unit lacks $line" grep -qx "$line" "$unit"
done
check "unit rings with the Indonesian day names" grep -q '^Environment=.*LC_TIME=id_ID.UTF-8' "$unit"
check "the bell box needs no window library" bash -c "! grep -q QT_QPA_PLATFORM '$unit'"
check "the bell box links no window library" bash -c "! objdump -p '$root/usr/lib/lakri/lakri-bel' | grep -q 'NEEDED.*libQt6\(Gui\|Widgets\)'"

echo "== maintainer scripts against a scratch root"
maintainer_scripts() {
    # dpkg's own sequence for each step, with DPKG_ROOT pointing at the scratch
    # root and every command that reaches outside it replaced by a recorder. The
    # scripts set owners for real and the accounts of the group are played with
    # setpriv, so this part runs as root.
    stubs=$work/stubs
    calls=$work/calls
    accounts=$work/accounts
    state=/var/lib/lakri
    gid=4290     # the group lakri
    bell=4280    # the bell box's account lakri
    outsider=65534
    mkdir -p "$stubs" "$accounts"
    chmod 755 "$work" # the played accounts reach the scratch root
    for cmd in locale-gen systemctl deb-systemd-helper deb-systemd-invoke; do
        printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$cmd" "$calls" >"$stubs/$cmd"
    done
    # The package's accounts exist once made; getent knows them, and the
    # administrator who ran apt.
    cat >"$stubs/addgroup" <<EOF
#!/bin/sh
echo "addgroup \$*" >>"$calls"
touch "$accounts/group"
EOF
    cat >"$stubs/adduser" <<EOF
#!/bin/sh
echo "adduser \$*" >>"$calls"
case " \$* " in *" --system "*) touch "$accounts/passwd" ;; esac
EOF
    cat >"$stubs/deluser" <<EOF
#!/bin/sh
echo "deluser \$*" >>"$calls"
rm -f "$accounts/passwd"
EOF
    cat >"$stubs/delgroup" <<EOF
#!/bin/sh
echo "delgroup \$*" >>"$calls"
rm -f "$accounts/group"
EOF
    cat >"$stubs/getent" <<EOF
#!/bin/sh
echo "getent \$*" >>"$calls"
case "\$1 \$2" in
"group lakri") [ -e "$accounts/group" ] && echo "lakri:x:$gid:guru" ;;
"passwd lakri") [ -e "$accounts/passwd" ] && echo "lakri:x:$bell:$gid:Lakri bell box:/var/lib/lakri-bel:/usr/sbin/nologin" ;;
"passwd guru") echo "guru:x:1000:1000::/home/guru:/bin/bash" ;;
*) false ;;
esac || exit 2
EOF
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
    upgrade() { # from version: old prerm, new files, old postrm, new postinst
        run_script prerm upgrade "$1"
        dpkg-deb -x "$deb" "$root"
        run_script postrm upgrade "$1"
        run_script postinst configure "$1"
    }
    called() { grep -qx -- "$1" "$calls" || { echo "  not called: $1" >&2; false; }; }
    owner_mode() { stat -c '%u:%g %a' "$root$1" 2>/dev/null || echo missing; }
    is() { # path, owner:group mode
        [ "$(owner_mode "$1")" = "$2" ] || { echo "  $1: $(owner_mode "$1"), not $2" >&2; false; }
    }
    member() { # number, command...: one of several members of the group
        local uid=$((gid + $1))
        shift
        setpriv --reuid="$uid" --regid="$uid" --groups="$gid" env HOME=/nonexistent "$@"
    }
    bell_box() { setpriv --reuid="$bell" --regid="$gid" --clear-groups env HOME=/nonexistent "$@"; }
    outsider() { setpriv --reuid="$outsider" --regid="$outsider" --clear-groups env HOME=/nonexistent "$@"; }

    # What every install ends with: the state folder root's, its folders and the
    # package's files the group's alone.
    installed_modes() { # when
        check "$1: $state is root's, the group may only read it" is $state "0:$gid 750"
        for dir in Jadwal Sound Backup; do
            check "$1: $state/$dir is the group's alone and passes the group on" is "$state/$dir" "0:$gid 2770"
        done
        for file in Jadwal/Lakri.db3 Sound/Pembuka.mp3 Sound/Penutup.mp3; do
            check "$1: $state/$file is the group's alone" is "$state/$file" "0:$gid 660"
        done
        check "$1: the bell box's home belongs to it" is /var/lib/lakri-bel "$bell:$gid 750"
    }

    # A restore as StagedCopy makes it: a hidden copy beside the schedule with its
    # mode, the old one kept under a second name, the copy renamed over it.
    restore_as() { # member, stamp
        # shellcheck disable=SC2016 # the inner shell expands its own arguments
        member "$1" sh -c 'cd "$1" && cp Lakri.db3 .Lakri.db3.uji && chmod 0660 .Lakri.db3.uji &&
            ln Lakri.db3 "Lakri-sebelum-restore-$2.db3" && mv -T .Lakri.db3.uji Lakri.db3' sh "$root$state/Jadwal" "$2"
    }
    lists_entries() { # command reading a schedule...: it lists entries
        local count
        count=$("$@" 'SELECT count(*) FROM Data') && [ "$count" -gt 0 ]
    }
    entry_as() { # member, id: an entry added through SQLite, journal and all
        member "$1" sqlite3 "$root$state/Jadwal/Lakri.db3" \
            "INSERT INTO Data VALUES ('SENIN', '07:00:0$1', 'Sound/Pembuka.mp3', 'UJI', 1, $2)"
    }
    members_keep_the_bells() { # when
        local db=$root$state/Jadwal/Lakri.db3
        rm -f "$root$state"/Jadwal/Lakri-sebelum-restore-2099*
        check "$1: a member adds an entry" entry_as 1 901
        check "$1: another member restores over it" restore_as 2 20990101-070000
        check "$1: a third member adds an entry to the restored schedule" entry_as 3 903
        check "$1: the first restores over the second's file" restore_as 1 20990101-080000
        check "$1: the second adds an entry to it" entry_as 2 902
        check "$1: every entry is in the schedule" \
            test "$(sqlite3 "$db" 'SELECT count(*) FROM Data WHERE id IN (901, 902, 903)')" = 3
        check "$1: each restore kept the replaced schedule" \
            test -f "$root$state/Jadwal/Lakri-sebelum-restore-20990101-080000.db3"
        check "$1: a restored schedule stays the group's alone" test "$(stat -c '%g %a' "$db")" = "$gid 660"
        check "$1: a member adds a sound" member 3 cp "$root/usr/share/lakri/Sound/Pembuka.mp3" "$root$state/Sound/uji.mp3"
        check "$1: a member makes a backup" member 2 sqlite3 "$db" ".backup '$root$state/Backup/uji.db3'"
        check "$1: the bell box reads the schedule" lists_entries bell_box sqlite3 -readonly "$db"
        check "$1: the bell box reads a member's sound" bell_box cmp -s "$root$state/Sound/uji.mp3" "$root/usr/share/lakri/Sound/Pembuka.mp3"
        for path in Jadwal/Lakri.db3 Jadwal Sound/Pembuka.mp3 Sound Backup/uji.db3 Backup; do
            check "$1: an account outside the group cannot read $path" bash -c "! outsider cat '$root$state/$path' >/dev/null 2>&1 && ! outsider ls '$root$state/$path' >/dev/null 2>&1"
        done
        for name in Jadwal Sound Backup; do
            check "$1: a member cannot move $state/$name away" bash -c "! member 1 mv -T '$root$state/$name' '$root$state/$name.x' 2>/dev/null"
        done
        check "$1: a member cannot add to $state" bash -c "! member 1 ln -s / '$root$state/Lakri.db3.baru' 2>/dev/null"
        rm -f "$root$state/Sound/uji.mp3" "$root$state/Backup/uji.db3"
        sqlite3 "$db" 'DELETE FROM Data WHERE id IN (901, 902, 903)'
    }
    export -f member outsider
    export gid outsider

    # A member's link where the scripts work, to something of root's that no
    # member may change, with modes nothing here would give: the target must come
    # through every step as it was.
    targets=$work/targets
    declare -gA saved
    target_of() { echo "$targets/${1//\//_}"; }
    target_is() { # place: the owner, group, mode and contents of its target
        local target
        target=$(target_of "$1")
        stat -c '%u:%g %a' "$target"
        if [ -d "$target" ]; then find "$target" -mindepth 1 -printf '%P %u:%g %m\n'; else cat "$target"; fi
    }
    plant() { # place in $state, file|folder: as a member, a link in place of what is there
        local target
        target=$(target_of "$1")
        rm -rf "$target"
        mkdir -p "$targets"
        if [ "$2" = folder ]; then
            mkdir -m 0705 "$target"
            printf 'isi' >"$target/isi"
        else
            printf 'milik root' >"$target"
            chmod 0604 "$target"
        fi
        saved[$1]=$(target_is "$1")
        # shellcheck disable=SC2016 # the inner shell expands its own arguments
        member 1 sh -c 'mkdir -p "${1%/*}" && rm -rf "$1" && ln -s "$2" "$1"' sh "$root$state/$1" "$target" ||
            fail "a member could not put a link at $state/$1"
    }
    targets_untouched() { # when, places...
        local when=$1
        shift
        for place in "$@"; do
            check "$when: the target of a member's link at $state/$place is untouched" \
                test "$(target_is "$place")" = "${saved[$place]}"
        done
    }
    links_kept() { # when, places...: each member's link is still a link to its target, if it may be elsewhere
        local when=$1
        shift
        for place in "$@"; do
            check "$when: the member's link at $state/$place is kept" \
                test -n "$(find "$root$state" -lname "$(target_of "$place")")"
        done
    }

    # First install.
    run_script postinst configure
    check "schedule placed on the first install" cmp -s "$root$state/Jadwal/Lakri.db3" "$root/usr/share/lakri/Lakri.db3"
    check "chimes placed on the first install" cmp -s "$root$state/Sound/Pembuka.mp3" "$root/usr/share/lakri/Sound/Pembuka.mp3"
    check "Backup folder made" test -d "$root$state/Backup"
    installed_modes "first install"
    check "no link at the older packages' schedule place" test ! -e "$root$state/Lakri.db3" -a ! -L "$root$state/Lakri.db3"
    check "group lakri created" called "addgroup --system --quiet lakri"
    check "bell-box account created" grep -q '^adduser --system .* lakri$' "$calls"
    check "installing administrator joins the group" called "adduser --quiet guru lakri"
    check "Indonesian locale enabled" grep -qx 'id_ID.UTF-8 UTF-8' "$root/etc/locale.gen"
    check "other locales left alone" grep -qx '# en_US.UTF-8 UTF-8' "$root/etc/locale.gen"
    check "locales generated" grep -q "^locale-gen" "$calls"
    check "service state recorded" called "deb-systemd-helper update-state lakri-bel.service"
    check "service never enabled by the package" bash -c "! grep -q 'enable' '$calls'"
    members_keep_the_bells "first install"

    # The school makes the program its own.
    printf 'jadwal sekolah' >"$root$state/Jadwal/Lakri.db3"
    printf 'rekaman sekolah' >"$root$state/Sound/Pembuka.mp3"
    rm "$root$state/Sound/Penutup.mp3"
    member 1 sh -c "printf 'jadwal puasa' >'$root$state/Backup/puasa.db3'"
    snapshot() { (cd "$root$state" && find . -printf '%p %u:%g %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
    before=$(snapshot)

    upgrade 3.8-2
    check "an upgrade keeps the school's schedule, sounds and backups (a deleted chime stays deleted)" \
        test "$(snapshot)" = "$before"

    # Reinstall of the same version.
    upgrade 3.8-1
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
    # A member's link in each place inside the group's folders: an upgrade and a
    # reinstall leave each target as it was, and so does a purge.
    places=(Jadwal/Lakri.db3 Jadwal/Lakri.db3-journal Jadwal/.Lakri.db3.uji Jadwal/Lakri-sebelum-restore-20990101-090000.db3
        Sound/Pembuka.mp3 Sound/lagu Backup/puasa.db3 Backup/lama)
    for place in "${places[@]}"; do
        case $place in */lagu | */lama) plant "$place" folder ;; *) plant "$place" file ;; esac
    done
    upgrade 3.8-1
    upgrade 3.8-1
    targets_untouched "upgrade and reinstall" "${places[@]}"
    links_kept "upgrade and reinstall" "${places[@]}"

    # Purge takes everything, and nothing a link inside points at.
    run_script prerm remove
    rm -rf "${root:?}/usr" "${root:?}/lib"
    run_script postrm remove
    run_script postrm purge
    check "a purge removes the school's files" test ! -e "$root$state"
    check "a purge removes the bell box's home" test ! -e "$root/var/lib/lakri-bel"
    check "a purge forgets the service" called "deb-systemd-helper purge lakri-bel.service"
    targets_untouched "purge" "${places[@]}"

    echo "-- upgrade from the package before the schedule's own folder"
    # As it left the school's files: the schedule at the top of the state folder,
    # every folder group-writable with setgid, every file readable by everyone;
    # a member's backup, and a schedule kept by a member's restore.
    previous_package() {
        rm -rf "${root:?}$state" "${root:?}/var/lib/lakri-bel"
        mkdir -p "$root$state/Sound" "$root$state/Backup" "$root/var/lib/lakri-bel"
        cp "$root/usr/share/lakri/Lakri.db3" "$root$state/Lakri.db3"
        cp "$root/usr/share/lakri/Sound/Pembuka.mp3" "$root/usr/share/lakri/Sound/Penutup.mp3" "$root$state/Sound/"
        chown -R "0:$gid" "$root$state"
        chmod 2775 "$root$state" "$root$state/Sound" "$root$state/Backup"
        chmod 0664 "$root$state/Lakri.db3" "$root$state/Sound/Pembuka.mp3" "$root$state/Sound/Penutup.mp3"
        chown "$bell:$gid" "$root/var/lib/lakri-bel"
        chmod 0750 "$root/var/lib/lakri-bel"
        member 1 sh -c "printf 'jadwal puasa' >'$root$state/Backup/puasa.db3'"
        member 2 sh -c "printf 'jadwal lama' >'$root$state/Lakri-sebelum-restore-20250101-070000.db3'"
    }
    dpkg-deb -x "$deb" "$root"
    touch "$accounts/group" "$accounts/passwd"
    previous_package
    cp "$root$state/Lakri.db3" "$work/schedule-before"
    printf 'jurnal' >"$root$state/Lakri.db3-journal"
    upgrade 3.8-1
    installed_modes "upgrade from the previous package"
    check "the schedule moved into its folder unchanged" cmp -s "$root$state/Jadwal/Lakri.db3" "$work/schedule-before"
    check "the journal of an unfinished change went with it" \
        test -f "$root$state/Jadwal/Lakri.db3-journal" -a ! -e "$root$state/Lakri.db3-journal"
    check "a schedule kept by a member's restore went with it, as the member left it" \
        is "$state/Jadwal/Lakri-sebelum-restore-20250101-070000.db3" "$((gid + 2)):$gid 644"
    check "a member's backup stays as the member left it" is "$state/Backup/puasa.db3" "$((gid + 1)):$gid 644"
    check "the old place links to the schedule" test "$(readlink "$root$state/Lakri.db3")" = Jadwal/Lakri.db3
    rm "$root$state/Jadwal/Lakri.db3-journal"
    check "a Lakri started before the upgrade reads the schedule at the old place" \
        lists_entries member 1 sqlite3 -readonly "$root$state/Lakri.db3"
    check "and changes it there: SQLite keeps the journal beside the real file" \
        member 2 sqlite3 "$root$state/Lakri.db3" "UPDATE Data SET Ket = Ket WHERE id = 1"
    upgrade 3.8-1
    installed_modes "reinstall after the upgrade"
    check "a reinstall keeps the moved schedule" cmp -s "$root$state/Jadwal/Lakri.db3" "$work/schedule-before"
    members_keep_the_bells "upgrade from the previous package"

    # A member's link in each place the scripts work in, planted while everything
    # was the group's: the upgrade and a reinstall leave each target as it was.
    for entry in Lakri.db3:file Lakri.db3-journal:file Lakri-sebelum-restore-20250101-070000.db3:file Jadwal:folder \
        Jadwal/Lakri.db3:file Sound:folder Backup:folder Sound/Pembuka.mp3:file Backup/puasa.db3:file; do
        place=${entry%:*}
        previous_package
        plant "$place" "${entry#*:}"
        upgrade 3.8-1
        upgrade 3.8-1
        targets_untouched "upgrade from the previous package" "$place"
        links_kept "upgrade from the previous package" "$place"
        check "upgrade from the previous package with a link at $place: $state is root's" is $state "0:$gid 750"
    done
}
if [ "$(id -u)" = 0 ]; then
    maintainer_scripts
else
    echo "SKIP: the maintainer scripts set owners and play the group's accounts: run as root"
    skipped=yes
fi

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
if [ -n "${skipped:-}" ]; then
    exit 77
fi
echo "package ok: $deb"
