#!/usr/bin/env bash
# Installs a build and checks where everything landed.
#   install-check.sh <build dir> <prefix> <scratch folder> <built Ferrolux.vst3> <built Quellis.vst3>
# 1. `cmake --install <build> --prefix <prefix>`: <prefix>/bin/Ferrolux and
#    <prefix>/lib/vst3/{Ferrolux,Quellis}.vst3.
# 2. A per-user install, with HOME in the scratch folder and the prefix ~/.local:
#    ~/.local/bin/Ferrolux and ~/.vst3/{Ferrolux,Quellis}.vst3.
# Each installed bundle holds Contents/x86_64-linux/<name>.so and every file of the built bundle,
# byte for byte (moduleinfo.json among them where JUCE writes one). Then Ardour's VST3 scanner,
# when Ardour is installed, must list both plug-ins from the first prefix.
set -uo pipefail
build=$1
prefix=$2
scratch=$3
built_ferrolux=$4
built_quellis=$5

fail() { echo "install-check: $*" >&2; exit 1; }

rm -rf "$prefix" "$scratch"
mkdir -p "$scratch" || fail "cannot create $scratch"

# Checks bundle $1 (installed) against $2 (built) for plug-in $3.
check_bundle() {
    local installed=$1 built=$2 name=$3 f
    [ -f "$installed/Contents/x86_64-linux/$name.so" ] || fail "no $installed/Contents/x86_64-linux/$name.so"
    [ -d "$built" ] || fail "no built bundle at $built"
    while IFS= read -r -d '' f; do
        cmp -s "$built/$f" "$installed/$f" || fail "$installed/$f is missing or differs from the built bundle's"
    done < <(cd "$built" && find . -type f -print0)
    echo "install-check: $installed: $(cd "$installed" && find . -type f | sort | tr '\n' ' ')"
}

# Checks an install: program in $1, bundles in $2.
check_install() {
    local bin=$1 vst3=$2
    [ -x "$bin/Ferrolux" ] || fail "no program at $bin/Ferrolux"
    check_bundle "$vst3/Ferrolux.vst3" "$built_ferrolux" Ferrolux
    check_bundle "$vst3/Quellis.vst3" "$built_quellis" Quellis
}

#---- 1. a chosen prefix: the system-wide layout below it
cmake --install "$build" --prefix "$prefix" > "$scratch/install-prefix.log" 2>&1 \
    || { cat "$scratch/install-prefix.log"; fail "cmake --install --prefix $prefix failed"; }
check_install "$prefix/bin" "$prefix/lib/vst3"
[ -e "$prefix/.vst3" ] && fail "a prefix install also wrote $prefix/.vst3"

#---- 2. a per-user install, in a scratch home
home="$scratch/home"
mkdir -p "$home"
HOME="$home" cmake --install "$build" --prefix "$home/.local" > "$scratch/install-user.log" 2>&1 \
    || { cat "$scratch/install-user.log"; fail "the per-user install failed"; }
check_install "$home/.local/bin" "$home/.vst3"
[ -e "$home/.local/lib/vst3" ] && fail "a per-user install also wrote $home/.local/lib/vst3"

#---- 3. Ardour's VST3 scanner lists both plug-ins from the prefix
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "install-check: Ardour 7 is not installed; the scanner step is skipped"
    echo "install-check: passed"
    exit 0
fi

for name in Ferrolux Quellis; do
    bundle="$prefix/lib/vst3/$name.vst3"
    ardour_home="$scratch/ardour-$name"
    mkdir -p "$ardour_home/cache" "$ardour_home/config" "$ardour_home/data" "$ardour_home/ferrolux"
    env -i PATH="$PATH" LANG=C.UTF-8 HOME="$ardour_home" XDG_CACHE_HOME="$ardour_home/cache" \
        XDG_CONFIG_HOME="$ardour_home/config" XDG_DATA_HOME="$ardour_home/data" \
        LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DLL_PATH=/usr/lib/ardour7 \
        ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        FERROLUX_USER_DATA_DIR="$ardour_home/ferrolux" FERROLUX_COMMON_DATA_DIR="$ardour_home/ferrolux" \
        FERROLUX_DESKTOP_DIR="$ardour_home/ferrolux" FERROLUX_DOWNLOAD_DIR="$ardour_home/ferrolux" \
        FERROLUX_HOME_DIR="$ardour_home/ferrolux" \
        timeout 120 "$scanner" -v "$bundle" > "$scratch/scan-$name.log" 2>&1 \
        || { tail -n 20 "$scratch/scan-$name.log"; fail "Ardour's scanner failed on $bundle"; }
    grep -lF "bundle=\"$bundle\"" "$ardour_home"/cache/ardour7/vst/*.v3i 2> /dev/null \
        | xargs -r grep -l "<VST3Info [^>]*name=\"$name\"" > /dev/null \
        || { tail -n 20 "$scratch/scan-$name.log"; fail "Ardour's scanner listed no $name from $bundle"; }
    echo "install-check: Ardour's scanner lists $name from $bundle"
done
echo "install-check: passed"
