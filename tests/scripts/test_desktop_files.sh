#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary DESTDIR and checks the desktop integration as installed:
# the .desktop entry passes desktop-file-validate and names what the package provides, the
# shared-mime-info definition is well-formed and, compiled with update-mime-database, maps
# *.hvfile to application/x-holvane with its own icon, and every hicolor icon exists at the
# size its folder names, and the AppStream metadata validates; with the menu cache built as
# Debian's trigger builds it, xdg-mime names Holvane the default for application/x-holvane. Skips
# (77) when desktop-file-utils, shared-mime-info or xdg-utils is missing.
set -euo pipefail
build=${HOLVANE_BUILD_DIR:?HOLVANE_BUILD_DIR is not set}

for tool in desktop-file-validate update-mime-database update-desktop-database xdg-mime; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/install-deps installs desktop-file-utils, shared-mime-info and xdg-utils)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: cmake --install failed"; exit 1; }
usr=$work/stage/usr
share=$usr/share

# The program itself.
[[ -x $usr/bin/holvane ]] || fail "bin/holvane is not installed"

# The desktop entry.
desktop=$share/applications/holvane.desktop
if [[ ! -f $desktop ]]; then
    fail "share/applications/holvane.desktop is not installed"
else
    if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n $out ]]; then
        fail "desktop-file-validate: $out"
    fi
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
    [[ $(key Type) == Application ]] || fail "Type is '$(key Type)'"
    [[ $(key Name) == Holvane ]] || fail "Name is '$(key Name)'"
    [[ -n $(key Comment) ]] || fail "no Comment"
    # A file opened from the file manager comes on the command line, one at a time.
    [[ $(key Exec) == 'holvane %f' ]] || fail "Exec is '$(key Exec)', not 'holvane %f'"
    exec_program=$(key Exec)
    exec_program=${exec_program%% *}
    [[ -x $usr/bin/$exec_program ]] || fail "Exec '$(key Exec)' does not start an installed program"
    categories=";$(key Categories)"
    for c in Utility Engineering; do
        [[ $categories == *";$c;"* ]] || fail "Categories '$(key Categories)' lack $c"
    done
    [[ ";$(key MimeType)" == *";application/x-holvane;"* ]] ||
        fail "MimeType '$(key MimeType)' lacks application/x-holvane"
    # Pattern files (CSV) are among what Holvane opens; no default for them is claimed.
    [[ ";$(key MimeType)" == *";text/csv;"* ]] || fail "MimeType '$(key MimeType)' lacks text/csv"
    icon=$(key Icon)
    [[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] ||
        fail "Icon '$icon' has no scalable picture in hicolor/scalable/apps"
fi

# PNG width and height from the IHDR chunk (bytes 16 to 23, big-endian).
png_size() {
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
    read -r a b c d e f g h <<<"$bytes"
    echo "$(((a << 24) | (b << 16) | (c << 8) | d))x$(((e << 24) | (f << 16) | (g << 8) | h))"
}
is_png() { [[ $(od -An -tx1 -N8 "$1" | tr -d ' \n') == 89504e470d0a1a0a ]]; }

# Icons: both pictures in every size, each PNG as large as its folder says.
for kind in apps/holvane mimetypes/application-x-holvane; do
    svg=$share/icons/hicolor/scalable/$kind.svg
    if [[ ! -f $svg ]]; then
        fail "missing scalable/$kind.svg"
    elif command -v xmllint >/dev/null && ! xmllint --noout "$svg" 2>"$work/xml.err"; then
        fail "scalable/$kind.svg is not well-formed: $(cat "$work/xml.err")"
    fi
    for size in 16 22 24 32 48 64 128 256; do
        png=$share/icons/hicolor/${size}x${size}/$kind.png
        if [[ ! -f $png ]]; then
            fail "missing ${size}x${size}/$kind.png"
        elif ! is_png "$png"; then
            fail "${size}x${size}/$kind.png is not a PNG"
        elif [[ $(png_size "$png") != "${size}x${size}" ]]; then
            fail "${size}x${size}/$kind.png is $(png_size "$png")"
        fi
    done
done

# The MIME type, compiled as the desktop would compile it.
mimexml=$share/mime/packages/holvane.xml
if [[ ! -f $mimexml ]]; then
    fail "share/mime/packages/holvane.xml is not installed"
else
    if command -v xmllint >/dev/null && ! xmllint --noout "$mimexml" 2>"$work/xml.err"; then
        fail "holvane.xml is not well-formed: $(cat "$work/xml.err")"
    fi
    # Compile a copy on its own (no fsync: the folder is thrown away).
    mimedir=$work/mime
    mkdir -p "$mimedir/packages"
    cp "$mimexml" "$mimedir/packages/"
    if ! PKGSYSTEM_ENABLE_FSYNC=0 update-mime-database "$mimedir" >"$work/mime.log" 2>&1 ||
        grep -qi 'error\|warning\|invalid' "$work/mime.log"; then
        fail "update-mime-database: $(cat "$work/mime.log")"
    fi
    grep -qx '[0-9]*:application/x-holvane:\*\.hvfile' "$mimedir/globs2" ||
        fail "globs2 does not map *.hvfile to application/x-holvane"
    grep -qx 'application/x-holvane:application-x-holvane' "$mimedir/icons" ||
        fail "the MIME type's own icon application-x-holvane is not registered"
    grep -qx 'application/x-holvane text/plain' "$mimedir/subclasses" ||
        fail "application/x-holvane is not a subclass of text/plain"
    [[ -f $mimedir/application/x-holvane.xml ]] || fail "no compiled application/x-holvane.xml"
fi

# The default application for data files, as a desktop asks for it: the menu cache built as
# Debian's trigger builds it, and xdg-mime in a plain session that sees only this installation.
# Holvane is the one program for application/x-holvane; no file installed names it the default
# for text/csv.
if [[ -f $desktop ]]; then
    update-desktop-database -q "$share/applications" 2>"$work/desktop-db.log" ||
        fail "update-desktop-database: $(cat "$work/desktop-db.log")"
    grep -q '^application/x-holvane=holvane.desktop;' "$share/applications/mimeinfo.cache" ||
        fail "the menu cache does not give application/x-holvane to holvane.desktop"
    grep -q '^text/csv=.*holvane.desktop;' "$share/applications/mimeinfo.cache" ||
        fail "the menu cache does not list holvane.desktop for text/csv"
    mkdir -p "$work/xdg-home" "$work/xdg-config"
    default=$(env -i PATH="$PATH" HOME="$work/xdg-home" XDG_DATA_HOME="$work/xdg-home" \
        XDG_DATA_DIRS="$share" XDG_CONFIG_HOME="$work/xdg-config" \
        XDG_CONFIG_DIRS="$work/xdg-config" xdg-mime query default application/x-holvane 2>&1 || true)
    [[ $default == holvane.desktop ]] ||
        fail "xdg-mime query default application/x-holvane answers '$default'"
    if grep -rlsq 'text/csv=holvane' "$share/applications"/*.list "$usr/../etc/xdg" 2>/dev/null; then
        fail "an installed list makes Holvane the default for text/csv"
    fi
fi

# The AppStream metadata: valid, and about the same desktop entry, program and MIME type.
metainfo=$share/metainfo/holvane.metainfo.xml
if [[ ! -f $metainfo ]]; then
    fail "share/metainfo/holvane.metainfo.xml is not installed"
else
    if command -v xmllint >/dev/null && ! xmllint --noout "$metainfo" 2>"$work/xml.err"; then
        fail "holvane.metainfo.xml is not well-formed: $(cat "$work/xml.err")"
    fi
    # The component ID is the desktop entry's plain name, not a reverse-DNS one: allowed, and
    # reported as a note only.
    if command -v appstreamcli >/dev/null &&
        ! appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
            "$metainfo" >"$work/appstream.log" 2>&1; then
        fail "appstreamcli validate: $(cat "$work/appstream.log")"
    fi
    grep -q '<launchable type="desktop-id">holvane.desktop</launchable>' "$metainfo" ||
        fail "the metadata does not launch holvane.desktop"
    grep -q '<binary>holvane</binary>' "$metainfo" || fail "the metadata does not provide holvane"
    grep -q '<mediatype>application/x-holvane</mediatype>' "$metainfo" ||
        fail "the metadata does not provide application/x-holvane"
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "PASS: desktop entry, MIME type, icons and metadata install and validate"
