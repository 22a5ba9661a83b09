#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed copy, as a user meets it: what the install rules lay out, that the installed
# programs find their shipped files (also after the install is moved), that the window starts
# for a user who cannot write the shipped folder, and that the desktop files are valid.
#
# usage: install_test.sh setup|layout|hardening|programs|window|desktop|docs|package|cleanup
# Environment (set by CMake): TAVRIK_BUILD_DIR, TAVRIK_SOURCE_DIR, TAVRIK_APP_ID.
# Exit status 77 marks a part that cannot run here (ctest shows it as skipped).
set -uo pipefail

build=${TAVRIK_BUILD_DIR:?}
source=${TAVRIK_SOURCE_DIR:?}
appid=${TAVRIK_APP_ID:?}
state=$build/tests/install/install-test-root

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit 77
}
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
root() {
    [ -f "$state" ] || { echo "no installed copy: the setup step did not run"; exit 1; }
    cat "$state"
}
programs_built() {
    for p in tavrik tavrik-cli tavrik-sim; do
        [ -x "$build/bin/$p" ] && echo "$p"
    done
}

# The window's print module beside program $1 at $2: not mapped at the program's start
# (the program does not need Qt's print support, the module does), readable and not
# executable, without a run path, and every symbol it takes from outside found in the
# program's exported symbols or in the libraries it loads.
check_print_module() {
    local prog=$1 mod=$2 name=${2##*/} provided missing
    [ -f "$mod" ] || { fail "no print module $mod"; return; }
    [ -x "$mod" ] && fail "$name is executable"
    readelf -d "$mod" | grep -Eq 'RPATH|RUNPATH' && fail "$name keeps a run path"
    readelf -d "$prog" | grep -q 'NEEDED.*libQt6PrintSupport' &&
        fail "${prog##*/} loads Qt's print support at start"
    readelf -d "$mod" | grep -q 'NEEDED.*libQt6PrintSupport' ||
        fail "$name does not load Qt's print support"
    provided=$( {
        nm -D --defined-only "$prog"
        ldd "$mod" | awk '$3 ~ /^\// { print $3 }' | xargs -r nm -D --defined-only
    } | awk '{ print $NF }' | sed 's/@.*//' | sort -u)
    missing=$(nm -D --undefined-only "$mod" | awk '$1 == "U" { print $2 }' | sed 's/@.*//' |
        sort -u | comm -23 - <(cat <<<"$provided"))
    [ -z "$missing" ] || fail "$name uses symbols that ${prog##*/} does not export: $missing"
}

case ${1:-} in
setup)
    # Readable for the unprivileged user of the window check, like a real prefix.
    tmp=$(mktemp -d /tmp/tavrik-install.XXXXXX) && chmod 755 "$tmp" || exit 1
    echo "$tmp" >"$state"
    cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log"; exit 1; }
    # A package build stages into DESTDIR with the final prefix; the staged copy must run
    # from where it lies, which also shows that the install can be moved.
    DESTDIR=$tmp/stage cmake --install "$build" --prefix /opt/tavrik >>"$tmp/install.log" 2>&1 ||
        { cat "$tmp/install.log"; exit 1; }
    echo "installed into $tmp"
    ;;

layout)
    t=$(root)
    p=$t/prefix
    expected=$(
        for prog in $(programs_built); do echo "bin/$prog"; done
        (cd "$source/res" && find . -type f | sed 's|^\./|share/tavrik/|')
        echo "share/mime/packages/tavrik.xml"
        if [ -x "$build/bin/tavrik" ]; then
            echo "share/applications/$appid.desktop"
            echo "share/metainfo/$appid.metainfo.xml"
            for s in 16 22 24 32 48 64 128 256; do echo "share/icons/hicolor/${s}x$s/apps/tavrik.png"; done
            echo "share/icons/hicolor/scalable/apps/tavrik.svg"
            echo "lib/tavrik/tavrik-print.so"
        fi
        for prog in $(programs_built); do echo "share/man/man1/$prog.1.gz"; done
        for prog in $(programs_built); do echo "share/bash-completion/completions/$prog"; done
        for d in copyright changelog.gz; do echo "share/doc/tavrik/$d"; done
        # Below any prefix but the system's own the cable rule stays under the prefix.
        echo "lib/udev/rules.d/60-tavrik-cables.rules"
    )
    actual=$(cd "$p" && find . \( -type f -o -type l \) | sed 's|^\./||')
    # Anything else (a test, a benchmark, a fuzz target, a stray header) is a fault too.
    if ! diff <(sort <<<"$expected") <(sort <<<"$actual") >"$t/layout.diff"; then
        fail "installed files differ from the expected layout (< expected, > installed):"
        cat "$t/layout.diff"
    fi
    for prog in $(programs_built); do
        if readelf -d "$p/bin/$prog" 2>/dev/null | grep -Eq 'RPATH|RUNPATH'; then
            fail "bin/$prog keeps a run path: $(readelf -d "$p/bin/$prog" | grep -E 'RPATH|RUNPATH')"
        fi
        [ -x "$p/bin/$prog" ] || fail "bin/$prog is not executable"
    done
    if [ -x "$p/bin/tavrik" ]; then
        check_print_module "$p/bin/tavrik" "$p/lib/tavrik/tavrik-print.so"
    fi
    for f in "$p"/share/man/man1/*.gz "$p/share/doc/tavrik/changelog.gz"; do
        gzip -t "$f" 2>/dev/null || fail "${f#"$p"/} is not a gzip file"
    done
    staged=$(cd "$t/stage/opt/tavrik" 2>/dev/null && find . -type f | sed 's|^\./||' | sort)
    [ "$staged" = "$(sort <<<"$actual")" ] || fail "the DESTDIR install lays out other files"
    # The man pages name the shipped folder of the prefix the install went to.
    for prog in $(programs_built); do
        gzip -dc "$p/share/man/man1/$prog.1.gz" | grep -q '@TAVRIK_FULL_DATADIR@' &&
            fail "share/man/man1/$prog.1.gz keeps the folder mark unfilled"
    done
    gzip -dc "$p/share/man/man1/tavrik-cli.1.gz" | grep -qF "$p/share/tavrik/setting.ini" ||
        fail "tavrik-cli.1 does not name $p/share/tavrik/setting.ini"
    gzip -dc "$t/stage/opt/tavrik/share/man/man1/tavrik-cli.1.gz" |
        grep -qF "/opt/tavrik/share/tavrik/setting.ini" ||
        fail "the staged tavrik-cli.1 does not name /opt/tavrik/share/tavrik/setting.ini"
    grep -q '^License: GPL-3.0-or-later$' "$p/share/doc/tavrik/copyright" ||
        fail "share/doc/tavrik/copyright grants no GPL-3.0-or-later"
    finish
    ;;

hardening)
    # What a distribution's hardening gives a program, read from the installed files.
    t=$(root)
    p=$t/prefix
    [ "${TAVRIK_HARDENED:-0}" = 1 ] ||
        skip "not an optimised build with the hardening flags (${TAVRIK_BUILD_TYPE:-no build type})"
    command -v readelf >/dev/null || skip "readelf (binutils) is missing"
    mod=$p/lib/tavrik/tavrik-print.so
    if [ -f "$mod" ]; then
        readelf -d "$mod" | grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' ||
            fail "lib/tavrik/tavrik-print.so: symbols are not bound at load (no BIND_NOW)"
        readelf -lW "$mod" | grep -q 'GNU_RELRO' || fail "lib/tavrik/tavrik-print.so: no read-only relocations"
    fi
    for prog in $(programs_built); do
        bin=$p/bin/$prog
        readelf -d "$bin" | grep -Eq 'BIND_NOW|FLAGS.*\bNOW\b' ||
            fail "bin/$prog: symbols are not bound at start (no BIND_NOW)"
        readelf -lW "$bin" | grep -q 'GNU_RELRO' || fail "bin/$prog: no read-only relocations"
        syms=$(readelf --dyn-syms -W "$bin")
        grep -q '__stack_chk_fail' <<<"$syms" || fail "bin/$prog: no stack protector"
        if [ "${TAVRIK_FORTIFIED:-0}" = 1 ]; then
            grep -Eq '__[a-z0-9_]+_chk(@| |$)' <<<"$syms" ||
                fail "bin/$prog: no fortified calls (_FORTIFY_SOURCE)"
        fi
    done
    finish
    ;;

programs)
    t=$(root)
    p=$t/prefix
    cli=$p/bin/tavrik-cli
    work=$t/programs
    mkdir -p "$work/empty"
    # A copy of the program beside its own setting.ini, as in a build folder.
    mkdir -p "$work/beside/bin" && cp "$cli" "$source"/res/* "$work/beside/bin/"
    # An installed copy whose shipped folder is gone: the error names where it looked.
    mkdir -p "$work/bare/bin" && cp "$cli" "$work/bare/bin/"

    # name | program | extra arguments | expected exit | text expected on stdout+stderr
    while IFS='|' read -r name program extra status text; do
        out=$work/$name.8Q
        rm -f "$out"
        # shellcheck disable=SC2086
        (cd "$work" && "$program" $extra new -o "$out") >"$work/$name.log" 2>&1
        got=$?
        if [ "$got" -ne "$status" ]; then
            fail "$name: tavrik-cli new exited $got, expected $status: $(cat "$work/$name.log")"
            continue
        fi
        if [ -n "$text" ] && ! grep -qF -- "$text" "$work/$name.log"; then
            fail "$name: expected '$text' in: $(cat "$work/$name.log")"
        fi
        if [ "$status" -eq 0 ]; then
            # The model table comes from the shipped setting.ini: the installed program
            # must print what the one in the build folder prints.
            if ! (cd "$work" && "$program" $extra show "$out") >"$work/$name.show" 2>&1; then
                fail "$name: tavrik-cli show failed: $(cat "$work/$name.show")"
            elif ! "$build/bin/tavrik-cli" show "$out" | diff - "$work/$name.show" >"$work/$name.diff"; then
                fail "$name: show differs from the build folder's program: $(cat "$work/$name.diff")"
            fi
        fi
    done <<EOF
installed on PATH|$cli||0|
staged with DESTDIR and run from there|$t/stage/opt/tavrik/bin/tavrik-cli||0|
beside its own setting.ini|$work/beside/bin/tavrik-cli||0|
shipped folder missing|$work/bare/bin/tavrik-cli||1|$work/bare/share/tavrik/setting.ini
--folder overrides the shipped folder|$cli|--folder $work/empty|1|$work/empty/setting.ini
EOF
    # A wrong option is a usage error, with or without a display, never an abort.
    if [ -x "$p/bin/tavrik" ]; then
        while IFS='|' read -r name display; do
            # shellcheck disable=SC2086
            env -i PATH=/usr/bin:/bin HOME="$work" $display "$p/bin/tavrik" --bogus \
                >"$work/bogus.log" 2>&1
            got=$?
            [ "$got" -eq 2 ] || fail "tavrik --bogus $name: exited $got: $(cat "$work/bogus.log")"
            grep -q -- "bogus" "$work/bogus.log" ||
                fail "tavrik --bogus $name does not name the option: $(cat "$work/bogus.log")"
        done <<EOF
without a display|
offscreen|QT_QPA_PLATFORM=offscreen
EOF
    fi
    for prog in $(programs_built); do
        [ "$prog" = tavrik ] && continue
        "$p/bin/$prog" --bogus >/dev/null 2>&1
        got=$?
        [ "$got" -eq 2 ] || fail "$prog --bogus: exited $got, expected 2"
    done
    # The installed program is found on PATH by its name, as a user starts it.
    if ! (cd "$work" && PATH=$p/bin:/usr/bin:/bin tavrik-cli new -o path.8Q) >"$work/path.log" 2>&1; then
        fail "tavrik-cli from PATH: $(cat "$work/path.log")"
    fi
    finish
    ;;

window)
    t=$(root)
    p=$t/prefix
    [ -x "$p/bin/tavrik" ] || skip "the tavrik program is not built"
    if [ "$(id -u)" -ne 0 ]; then
        skip "not root: cannot start the window as another user who cannot write $p/share/tavrik"
    fi
    command -v setpriv >/dev/null || skip "setpriv (util-linux) is missing"
    user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    home=$t/home
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime" && chown -R 65534:65534 "$home"
    if "${user[@]}" test -w "$p/share/tavrik/setting.ini" || "${user[@]}" test -w "$p/share/tavrik"; then
        fail "the shipped folder is writable by the unprivileged user; the check would prove nothing"
    fi
    "$p/bin/tavrik-cli" new -o "$t/start.8Q" >/dev/null && chmod 644 "$t/start.8Q"
    # name | arguments after --quit-after-first-paint
    while IFS='|' read -r name args; do
        # shellcheck disable=SC2086
        env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
            QT_QPA_PLATFORM=offscreen TAVRIK_MESSAGE_TIMEOUT_MS=50 \
            timeout 60 "${user[@]}" "$p/bin/tavrik" --quit-after-first-paint $args \
            >"$t/window-$name.log" 2>&1
        got=$?
        [ "$got" -eq 0 ] || fail "window $name: exited $got: $(cat "$t/window-$name.log")"
    done <<EOF
new document|
data file|$t/start.8Q
EOF
    # A user's settings file that cannot be used is told once at start, with its reason,
    # and the window still comes up on the shipped settings.
    mkdir -p "$home/.config/tavrik/setting.ini" && chown -R 65534:65534 "$home/.config"
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
        QT_QPA_PLATFORM=offscreen TAVRIK_MESSAGE_TIMEOUT_MS=50 \
        timeout 60 "${user[@]}" "$p/bin/tavrik" --quit-after-first-paint >"$t/window-unusable.log" 2>&1
    got=$?
    [ "$got" -eq 0 ] || fail "window with an unusable user file: exited $got: $(cat "$t/window-unusable.log")"
    [ "$(grep -c 'cannot be used' "$t/window-unusable.log")" -eq 1 ] ||
        fail "window with an unusable user file: not told once: $(cat "$t/window-unusable.log")"
    rm -rf "$home/.config"
    finish
    ;;

desktop)
    t=$(root)
    p=$t/prefix
    ran=0
    gui=0
    [ -x "$p/bin/tavrik" ] && gui=1
    if [ "$gui" -eq 0 ]; then
        echo "the tavrik program is not built: no desktop entry or metainfo to check"
    elif command -v desktop-file-validate >/dev/null; then
        ran=1
        out=$(desktop-file-validate "$p/share/applications/$appid.desktop" 2>&1) ||
            fail "desktop-file-validate: $out"
        [ -z "$out" ] || fail "desktop-file-validate: $out"
        grep -q '^Categories=.*HamRadio;' "$p/share/applications/$appid.desktop" ||
            fail "the desktop entry is not in the HamRadio category"
        # Double-clicking a data file opens it only when the entry names the file's type.
        type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$p/share/mime/packages/tavrik.xml")
        grep -q "^MimeType=.*$type;" "$p/share/applications/$appid.desktop" ||
            fail "the desktop entry does not open $type files"
        grep -q '^Exec=tavrik %[fF]$' "$p/share/applications/$appid.desktop" ||
            fail "the desktop entry does not pass the file to tavrik"
        # The window's class is the program's name, not the entry's id ($appid): without
        # this a desktop cannot tell that the running window belongs to the entry.
        grep -qx 'StartupWMClass=tavrik' "$p/share/applications/$appid.desktop" ||
            fail "the desktop entry has no StartupWMClass=tavrik"
    else
        echo "desktop-file-validate missing (desktop-file-utils): desktop entry not checked"
    fi
    if [ "$gui" -eq 0 ]; then
        :
    elif command -v appstreamcli >/dev/null; then
        ran=1
        out=$(appstreamcli validate --no-net --no-color "$p/share/metainfo/$appid.metainfo.xml" 2>&1) ||
            fail "appstreamcli validate: $out"
        version=$(sed -n 's/^project(Tavrik VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
        grep -q "<release version=\"$version\"" "$p/share/metainfo/$appid.metainfo.xml" ||
            fail "the metainfo has no release $version"
        # One release for every entry of the package changelog, and the licence.
        for v in $(gzip -dc "$p/share/doc/tavrik/changelog.gz" | sed -n 's/^tavrik (\([^)]*\)).*/\1/p'); do
            grep -q "<release version=\"$v\"" "$p/share/metainfo/$appid.metainfo.xml" ||
                fail "the metainfo has no release $v of the changelog"
        done
        grep -q '<project_license>GPL-3.0-or-later</project_license>' \
            "$p/share/metainfo/$appid.metainfo.xml" || fail "the metainfo names no licence"
        grep -q '<developer id=' "$p/share/metainfo/$appid.metainfo.xml" ||
            fail "the metainfo names no developer"
    else
        echo "appstreamcli missing (appstream): metainfo not checked"
    fi
    if command -v update-mime-database >/dev/null && command -v gio >/dev/null; then
        ran=1
        data=$t/xdg-data
        rm -rf "$data" && mkdir -p "$data/mime/packages"
        cp "$p/share/mime/packages/tavrik.xml" "$data/mime/packages/"
        out=$(XDG_DATA_HOME=$data update-mime-database "$data/mime" 2>&1) ||
            fail "update-mime-database: $out"
        [ -z "$out" ] || fail "update-mime-database: $out"
        files=$t/mime-files
        mkdir -p "$files"
        "$p/bin/tavrik-cli" new -o "$files/radio.8Q" >/dev/null
        cp "$files/radio.8Q" "$files/renamed.bin"
        head -c 4144 /dev/zero >"$files/zeros.8q"
        printf 'not a radio file\n' >"$files/other"
        # name | file | expected type (by extension, or by the header text when renamed)
        while IFS='|' read -r name file type; do
            got=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=$data:/usr/share \
                gio info -a standard::content-type "$files/$file" 2>&1 |
                sed -n 's/^ *standard::content-type: //p')
            [ "$got" = "$type" ] || fail "mime type of $name: got '$got', expected $type"
        done <<EOF
data file|radio.8Q|application/x-tavrik-8q
lower-case extension, no header|zeros.8q|application/x-tavrik-8q
renamed data file|renamed.bin|application/x-tavrik-8q
other file|other|text/plain
EOF
    else
        echo "update-mime-database or gio missing (shared-mime-info, libglib2.0-bin): file type not checked"
    fi
    [ "$ran" -eq 1 ] || skip "no desktop validator installed"
    finish
    ;;

docs)
    # Man pages and completion against the options the programs really take.
    t=$(root)
    p=$t/prefix
    man=$t/man
    mkdir -p "$man"
    for m in $(programs_built); do
        gzip -dc "$p/share/man/man1/$m.1.gz" | sed 's/\\-/-/g' >"$man/$m.txt"
        if command -v man >/dev/null; then
            warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
                "$p/share/man/man1/$m.1.gz" 2>&1 >/dev/null)
            [ -z "$warnings" ] || fail "man page $m: $warnings"
        fi
    done
    completion=$p/share/bash-completion/completions/tavrik-cli
    bash -n "$completion" || fail "the completion script does not parse"
    cli=$p/bin/tavrik-cli
    commands=$("$cli" --help | sed -n 's/^  \([a-z]\+\)  .*/\1/p')
    [ -n "$commands" ] || fail "tavrik-cli --help lists no commands"
    for c in $commands; do
        grep -q "^\.B $c\b" "$man/tavrik-cli.txt" || fail "tavrik-cli.1 does not describe '$c'"
        grep -q "\b$c\b" "$completion" || fail "the completion does not offer '$c'"
        for o in $("$cli" "$c" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
            grep -q -- "$o\b" "$man/tavrik-cli.txt" || fail "tavrik-cli.1 lacks $c $o"
            grep -q -- "$o\b" "$completion" || fail "the completion lacks $c $o"
        done
    done
    for o in $("$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$o\b" "$man/tavrik-cli.txt" || fail "tavrik-cli.1 lacks $o"
    done
    # The other way round: a page documents only options its program takes. Options are
    # what the program's --help (and every command's) lists; the parsers refuse the rest.
    options() { grep -o -- '--[a-z][a-z-]*[a-z]' | sort -u; }
    accepted=$t/accepted
    mkdir -p "$accepted"
    { "$cli" --help; for c in $commands; do "$cli" "$c" --help; done; } | options >"$accepted/tavrik-cli"
    [ -x "$p/bin/tavrik" ] && QT_QPA_PLATFORM=offscreen "$p/bin/tavrik" --help 2>&1 | options >"$accepted/tavrik"
    [ -x "$p/bin/tavrik-sim" ] && "$p/bin/tavrik-sim" --help | options >"$accepted/tavrik-sim"
    for m in $(programs_built); do
        documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p; /^\.SH COMMANDS/,/^\.SH /p; /^\.SH SYNOPSIS/,/^\.SH /p' \
            "$man/$m.txt" | options)
        missing=$(comm -23 <(echo "$documented") "$accepted/$m")
        [ -z "$missing" ] || fail "$m.1 documents options $m does not take: $missing"
        extra=$(comm -13 <(echo "$documented") "$accepted/$m")
        [ -z "$extra" ] || fail "$m.1 does not document: $extra"
        # A wrong option is refused as a usage error.
        for o in --help-all --bogus-option; do
            grep -qx -- "$o" "$accepted/$m" && continue
            if [ "$m" = tavrik ]; then
                QT_QPA_PLATFORM=offscreen "$p/bin/$m" "$o" >/dev/null 2>&1
            else
                "$p/bin/$m" "$o" >/dev/null 2>&1
            fi
            got=$?
            [ "$got" -eq 2 ] || fail "$m $o: exited $got, expected 2"
        done
    done
    for m in $(programs_built); do
        comp=$p/share/bash-completion/completions/$m
        bash -n "$comp" || fail "the completion of $m does not parse"
        for o in $(options <"$comp"); do
            grep -qx -- "$o" "$accepted/$m" || fail "the completion of $m offers $o, which $m does not take"
        done
    done
    finish
    ;;

package)
    # The Debian package as a distribution would check it: lintian without errors or
    # warnings, the cable rule in the system's udev folder, gone again with the package.
    t=$(root)
    command -v lintian >/dev/null || skip "lintian is missing"
    command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || skip "cpack or dpkg-deb is missing"
    [ -x "$build/bin/tavrik" ] || skip "the tavrik program is not built: no package to check"
    pkg=$t/package
    rm -rf "$pkg" && mkdir -p "$pkg"
    (cd "$pkg" && cpack -G DEB --config "$build/CPackConfig.cmake") >"$pkg/cpack.log" 2>&1 ||
        { fail "cpack: $(tail -5 "$pkg/cpack.log")"; finish; }
    deb=$(ls "$pkg"/tavrik_*.deb)
    # Listed into a file: grep -q would stop reading, and pipefail count that a failure.
    dpkg-deb -c "$deb" >"$pkg/contents"
    grep -q ' \./lib/udev/rules\.d/60-tavrik-cables\.rules$' "$pkg/contents" ||
        fail "the package does not put the cable rule into /lib/udev/rules.d"
    grep -q ' \./usr/lib/tavrik/tavrik-print\.so$' "$pkg/contents" ||
        fail "the package does not hold the print module in /usr/lib/tavrik"
    # Stripped as packaged, the program must still give the module what it uses.
    mkdir -p "$pkg/root" && dpkg-deb -x "$deb" "$pkg/root"
    check_print_module "$pkg/root/usr/bin/tavrik" "$pkg/root/usr/lib/tavrik/tavrik-print.so"
    grep -q 'usr/share/doc/tavrik/60-tavrik-cables' "$pkg/contents" &&
        fail "the package still keeps an inactive copy of the cable rule"
    dpkg-deb -e "$deb" "$pkg/control"
    for script in postinst postrm; do
        [ -x "$pkg/control/$script" ] || fail "the package has no $script"
        sh -n "$pkg/control/$script" || fail "the $script does not parse"
    done
    lintian --fail-on error,warning "$deb" >"$pkg/lintian.log" 2>&1
    status=$?
    grep -v 'running with root privileges' "$pkg/lintian.log" >"$pkg/lintian.tags"
    if [ "$status" -ne 0 ] || grep -Eq '^(E|W):' "$pkg/lintian.tags"; then
        fail "lintian (status $status): $(cat "$pkg/lintian.tags")"
    fi
    finish
    ;;

cleanup)
    if [ -f "$state" ]; then
        rm -rf "$(cat "$state")" "$state"
    fi
    ;;

*)
    echo "usage: $0 setup|layout|hardening|programs|window|desktop|docs|package|cleanup" >&2
    exit 2
    ;;
esac
