#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from the build folder with CPack, installs it with dpkg into a
# throwaway root whose package database knows only the packages the .deb depends on (taken
# from this machine's database, so their versions must satisfy the declared ones), checks the
# control data and the file list, and starts the installed program offscreen: it must still be
# running after two seconds. Skips (77) when dpkg-dev's tools are missing.
set -euo pipefail
build=${HOLVANE_BUILD_DIR:?HOLVANE_BUILD_DIR is not set}

for tool in cpack dpkg dpkg-deb dpkg-shlibdeps dpkg-query; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps installs dpkg-dev)"
        exit 77
    fi
done
[[ -f $build/CPackConfig.cmake ]] || { echo "FAIL: $build/CPackConfig.cmake is missing"; exit 1; }

work=$(mktemp -d)
app_pid=""
cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. The package. CPack stages its install below $work, never in the build folder.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
debs=("$work"/out/*.deb)
[[ -f ${debs[0]} && ${#debs[@]} -eq 1 ]] || { echo "FAIL: expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

# 2. Control data.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == holvane ]] || fail "Package is '$(field Package)', not holvane"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ -n $(field Maintainer) ]] || fail "no Maintainer"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# The package names alone, one a line (versions and alternatives split off).
depends_names=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 fonts-liberation2; do
    grep -qxF "$lib" <<<"$depends_names" || fail "Depends does not name $lib"
done
# Every library the programs link to directly comes from a package that Depends names.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/holvane >"$work/holvane.bin"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/holvane-batch >"$work/holvane-batch.bin"
if command -v readelf >/dev/null; then
    # The library of this architecture, not a 32-bit or cross copy of the same name.
    multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
    needed=$(readelf -d "$work/holvane.bin" "$work/holvane-batch.bin" |
        sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
    # One look-up for all of them: each dpkg -S reads the whole package database.
    # shellcheck disable=SC2086
    (dpkg -S $needed 2>/dev/null || true) >"$work/owners"
    for lib in $needed; do
        owner=$(awk -v tail="/$multiarch/$lib" 'substr($NF, length($NF) - length(tail) + 1) == tail {
            sub(/:.*/, "", $1); print $1; exit }' "$work/owners")
        if [[ -z $owner ]]; then
            fail "no installed package provides $lib"
        elif ! grep -qxF "$owner" <<<"$depends_names"; then
            fail "the program links $lib from $owner, which Depends does not name"
        fi
    done
fi

# 3. File list: the program and its desktop integration, all below /usr.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
for path in /usr/bin/holvane /usr/bin/holvane-batch /usr/share/applications/holvane.desktop \
    /usr/share/mime/packages/holvane.xml /usr/share/icons/hicolor/scalable/apps/holvane.svg \
    /usr/share/icons/hicolor/scalable/mimetypes/application-x-holvane.svg \
    /usr/share/icons/hicolor/48x48/apps/holvane.png \
    /usr/share/icons/hicolor/48x48/mimetypes/application-x-holvane.png \
    /usr/share/metainfo/holvane.metainfo.xml; do
    grep -qx "$path" "$work/files" || fail "the package lacks $path"
done
if grep -v '^/usr\(/\|$\)' "$work/files" | grep -v '^/$' | grep -q .; then
    fail "files outside /usr: $(grep -v '^/usr\(/\|$\)' "$work/files" | grep -v '^/$' | tr '\n' ' ')"
fi
if dpkg-deb -c "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then
    fail "files not owned by root/root"
fi

# 4. Install into a throwaway root. Its database holds this machine's records of the packages
# that Depends names (each alternative that is installed), so dpkg checks the declared versions
# against what Debian 12 has here, and no maintainer script or trigger of another package runs.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
for name in $depends_names; do
    record=$(dpkg-query -s "$name" 2>/dev/null) || continue
    printf '%s\n\n' "$record" >>"$admin/status"
    # dpkg wants a file list for every installed package; an empty one will do.
    arch=$(dpkg-query -W -f='${Architecture}' "$name")
    : >"$admin/info/$name.list"
    : >"$admin/info/$name:$arch.list"
done
installed=0
if [[ $(id -u) -eq 0 ]]; then
    if dpkg --root="$root" --log=/dev/null --force-script-chrootless -i "$deb" >"$work/dpkg.log" 2>&1; then
        installed=1
        status=$(dpkg-query --admindir="$admin" -W -f='${Status}' holvane)
        [[ $status == "install ok installed" ]] || fail "dpkg reports '$status' for holvane"
    else
        cat "$work/dpkg.log"
        fail "dpkg -i into the throwaway root failed (unmet or wrong dependencies?)"
    fi
else
    echo "note: not root, so the package is unpacked with dpkg -x instead of installed"
    dpkg -x "$deb" "$root" && installed=1
fi

# 5. The installed program starts and keeps running (offscreen; no display needed).
if [[ $installed -eq 1 ]]; then
    exe=$root/usr/bin/holvane
    [[ -x $exe ]] || fail "$exe is not executable"
    if ldd "$exe" | grep -q 'not found'; then
        fail "unresolved libraries: $(ldd "$exe" | grep 'not found' | tr '\n' ' ')"
    fi
    # The batch tool runs from the package too: a six-hole example from the source tree.
    if ! "$root/usr/bin/holvane-batch" --fit rotate \
        "${HOLVANE_SOURCE_DIR:-.}/tests/fixtures/batch/bolt-circle.csv" >"$work/batch.csv"; then
        fail "the installed holvane-batch did not pass the bolt circle with a fit"
    fi
    mkdir -p "$work/home"
    HOME=$work/home QT_QPA_PLATFORM=offscreen "$exe" >"$work/run.log" 2>&1 &
    app_pid=$!
    sleep 2
    if kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid"
        wait "$app_pid" 2>/dev/null || true
        app_pid=""
        echo "the installed holvane ran for 2 s"
    else
        wait "$app_pid" && rc=0 || rc=$?
        app_pid=""
        cat "$work/run.log"
        fail "the installed holvane ended within 2 s (exit status $rc)"
    fi
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: $(basename "$deb") builds, installs and starts"
