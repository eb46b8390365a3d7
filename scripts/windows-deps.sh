#!/usr/bin/env bash
# Builds the libraries of the Windows runtime with MinGW-w64, from Debian's
# source packages of exactly the versions the Linux build links (fetched with
# apt-get source) and OpenAL Soft's release archive in third_party/, into a
# prefix cached outside the build folders and keyed by those versions: a
# second run with the same versions builds nothing.
# Usage: windows-deps.sh           build the prefix when it is missing, print its path
#        windows-deps.sh --prefix  print the prefix the installed versions give, build nothing
# PELLORA_WINDOWS_CACHE names the cache folder (default ~/.cache/pellora-windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
triple=x86_64-w64-mingw32
cache=${PELLORA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pellora-windows}
# Raised whenever a build option below changes, so the old prefix is not reused.
recipe=2
openal_archive=$root/third_party/openal-soft/openal-soft-1.19.1.tar.gz
openal_sha256=fa7444f2ede4f06292f324372bec2b695a1608b01bb9768b84637341cac63fbd

# Source package, and the development package the Linux build takes it from,
# in build order. minizip comes in with Assimp; OpenAL Soft is built from
# third_party/ and only its version is checked against the Linux one.
libraries=(
    "zlib zlib1g-dev"
    "minizip libminizip-dev"
    "libpng1.6 libpng-dev"
    "libjpeg-turbo libjpeg62-turbo-dev"
    "expat libexpat1-dev"
    "libogg libogg-dev"
    "libvorbis libvorbis-dev"
    "box2d libbox2d-dev"
    "glew libglew-dev"
    "luajit libluajit-5.1-dev"
    "libsdl2 libsdl2-dev"
    "assimp libassimp-dev"
)

say() { echo "windows-deps: $*" >&2; }
fail() { say "$*"; exit 1; }

# The source version of the installed development package.
installed_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
        fail "$1 is not installed (scripts/deps.sh build installs it)"
}

# "1:2.1.5-2" -> "2.1.5"
upstream_of() {
    local v=${1#*:}
    echo "${v%-*}"
}

[ "$(upstream_of "$(installed_version libopenal-dev)")" = 1.19.1 ] ||
    fail "the Linux build links OpenAL Soft $(installed_version libopenal-dev); third_party/ holds 1.19.1"

compiler=$($triple-gcc-posix -dumpfullversion 2>/dev/null) ||
    fail "$triple-gcc-posix is missing (scripts/deps.sh test installs the cross tools)"
manifest="recipe $recipe
compiler $compiler
openal-soft $openal_sha256"
for entry in "${libraries[@]}"; do
    read -r name dev <<<"$entry"
    manifest+="
$name $(installed_version "$dev")"
done
key=$(printf '%s\n' "$manifest" | sha256sum | cut -c1-16)
prefix=$cache/prefix-$key

if [ "${1:-}" = --prefix ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

for tool in cmake ninja make nasm dpkg-source apt-get; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs it)"
done
[ -f /usr/include/utf8cpp/utf8.h ] ||
    fail "libutfcpp-dev is missing (scripts/deps.sh test installs it)"

mkdir -p "$cache"
# One build at a time: a second caller waits for the first and then finds the prefix.
exec 9>"$cache/lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# --- Debian's source packages -------------------------------------------

# A deb-src entry for every Debian entry of the system (same URIs, suites,
# components and key), in a file of its own.
deb_src_file=/etc/apt/sources.list.d/pellora-deb-src.sources
write_deb_src_entry() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || fail "/etc/os-release names no release"
    local entries
    entries=$(
        {
            for f in /etc/apt/sources.list.d/*.sources; do
                if [ -f "$f" ] && [ "$f" != "$deb_src_file" ]; then cat "$f" && echo; fi
            done
            # One-line entries ("deb [signed-by=KEY] URI SUITE COMPONENTS...")
            # become the same stanzas.
            for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
                if [ -f "$f" ]; then cat "$f"; fi
            done |
                awk '$1 == "deb" {
                    key = ""; i = 2
                    if ($2 ~ /^\[/) {
                        for (; i <= NF; i++) {
                            o = $i; gsub(/[\[\]]/, "", o)
                            if (o ~ /^signed-by=/) { sub(/^signed-by=/, "", o); key = o }
                            if ($i ~ /\]$/) { i++; break }
                        }
                    }
                    comps = ""
                    for (j = i + 2; j <= NF; j++) comps = comps (comps ? " " : "") $j
                    printf "Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\n", $i, $(i + 1), comps
                    if (key != "") printf "Signed-By: %s\n", key
                    print ""
                }'
        } | awk -v codename="$codename" '
            function flush(   n, i, s, keep) {
                if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
                    n = split(suites, s, " "); keep = ""
                    for (i = 1; i <= n; i++)
                        if (s[i] == codename || index(s[i], codename "-") == 1)
                            keep = keep (keep ? " " : "") s[i]
                    if (keep != "") {
                        printf "%sTypes: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n",
                            (count++ ? "\n" : ""), uris, keep, comps
                        if (signed != "") printf "Signed-By: %s\n", signed
                    }
                }
                types = uris = suites = comps = signed = ""; last = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            /^[ \t]/ { if (last == "Signed-By") signed = signed "\n" $0; next }
            {
                field = $1; sub(/:$/, "", field); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
                last = field
                if (field == "Types") types = value
                else if (field == "URIs") uris = value
                else if (field == "Suites") suites = value
                else if (field == "Components") comps = value
                else if (field == "Signed-By") signed = value
            }
            END { flush() }'
    )
    [ -n "$entries" ] || fail "no Debian entry for $codename in /etc/apt/sources.list*"
    if [ "$(id -u)" -ne 0 ]; then
        say "the Windows libraries are built from Debian's source packages. As root, write"
        say "$deb_src_file with:"
        printf '%s\n' "$entries" >&2
        say "then run apt-get update and this script again."
        exit 1
    fi
    say "writing $deb_src_file and updating the package lists"
    printf '# Written by Pellora'"'"'s scripts/windows-deps.sh from the system'"'"'s own entries.\n%s\n' \
        "$entries" >"$deb_src_file"
    apt-get update -qq
}

if [ -z "$(apt-cache showsrc --only-source zlib 2>/dev/null | awk '/^Version:/')" ]; then
    write_deb_src_entry
fi

# Fetches NAME at the installed version into $cache/sources. When the archive
# no longer offers that Debian revision (security updates replace it), the
# newest revision of the same upstream release that can be fetched is taken.
fetch() {
    local name=$1 version=$2 dir=$cache/sources/$1
    local candidates v upstream
    upstream=$(upstream_of "$version")
    mkdir -p "$dir"
    for found in "$dir"/*/.pellora-version; do
        [ -f "$found" ] || continue
        [ "$(upstream_of "$(cat "$found")")" = "$upstream" ] && { dirname "$found"; return; }
    done
    candidates=$( (echo "$version"
        apt-cache showsrc --only-source "$name" | awk '/^Version:/ { print $2 }' |
            sort -r -V | while read -r v; do [ "$(upstream_of "$v")" = "$upstream" ] && echo "$v"; done
        ) | awk '!seen[$0]++')
    for v in $candidates; do
        local work=$dir/fetch
        rm -rf "$work"
        mkdir -p "$work"
        if (cd "$work" && apt-get source -qq "$name=$v" >"$work/log" 2>&1); then
            local tree
            tree=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
            [ -n "$tree" ] || continue
            echo "$v" >"$tree/.pellora-version"
            [ "$v" = "$version" ] ||
                say "$name $version is no longer in the archive: building $v (the same upstream release)"
            rm -rf "${dir:?}/$(basename "$tree")"
            mv "$tree" "$dir/"
            rm -rf "$work"
            echo "$dir/$(basename "$tree")"
            return
        fi
    done
    cat "$dir/fetch/log" >&2 2>/dev/null || true
    fail "could not fetch the source package $name $version"
}

# --- building ---------------------------------------------------------------

jobs=$(nproc)
build_root=$cache/build-$key
# A run that stopped half way goes on with the libraries it had not finished.
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/share/licenses" "$build_root"
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
# Built once per prefix: a compiler cache would only fill up (and flatter the timing).
export CCACHE_DISABLE=1
log=$build_root/build.log
say "building into $prefix (log: $log)"

cmake_configure() { # SOURCE_DIR NAME [cmake options...]
    local src=$1 name=$2
    shift 2
    cmake -S "$src" -B "$build_root/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DPELLORA_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
}

cmake_install() { # NAME [target]
    cmake --build "$build_root/$1" ${2:+--target "$2"} -j "$jobs" >>"$log" 2>&1
    cmake --install "$build_root/$1" >>"$log" 2>&1
}

cmake_build() { # SOURCE_DIR NAME [cmake options...]
    cmake_configure "$@"
    cmake_install "$2"
}

licence() { # NAME FILE...
    mkdir -p "$prefix/share/licenses/$1"
    local name=$1
    shift
    cp "$@" "$prefix/share/licenses/$name/"
}

# Compiles C files of SOURCE_DIR into lib/libNAME.a: zlib and minizip are
# small, and their Windows makefiles are not in Debian's sources.
c_archive() { # NAME SOURCE_DIR FILE...
    local name=$1 src=$2 out=$build_root/$1
    shift 2
    mkdir -p "$out"
    for f in "$@"; do
        $triple-gcc-posix -O2 -c -I"$prefix/include" "$src/$f.c" -o "$out/$f.o" >>"$log" 2>&1
    done
    $triple-ar rcs "$prefix/lib/lib$name.a" "$out"/*.o
}

build_zlib() {
    c_archive z "$1" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback \
        inffast inflate inftrees trees uncompr zutil
    cp "$1"/{zlib.h,zconf.h} "$prefix/include/"
}

build_minizip() {
    c_archive minizip "$1" ioapi mztools unzip zip
    mkdir -p "$prefix/include/minizip"
    cp "$1"/{crypt,ioapi,mztools,unzip,zip}.h "$prefix/include/minizip/"
    sed -e "s|@prefix@|$prefix|; s|@exec_prefix@|$prefix|; s|@libdir@|$prefix/lib|" \
        -e "s|@includedir@|$prefix/include|; s|@PACKAGE_VERSION@|1.1|" \
        "$1/minizip.pc.in" >"$prefix/lib/pkgconfig/minizip.pc"
}

# Only the static libraries and their headers (not the tools and tests).
build_libpng1.6() {
    cmake_configure "$1" libpng -DPNG_SHARED=OFF -DPNG_TESTS=OFF
    cmake --build "$build_root/libpng" --target png_static -j "$jobs" >>"$log" 2>&1
    cp "$build_root/libpng/libpng16.a" "$prefix/lib/"
    cp "$1"/{png.h,pngconf.h} "$build_root/libpng/pnglibconf.h" "$prefix/include/"
}

build_libjpeg-turbo() {
    cmake_configure "$1" libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_ASM_NASM_COMPILER=nasm
    cmake --build "$build_root/libjpeg-turbo" --target jpeg-static -j "$jobs" >>"$log" 2>&1
    cp "$build_root/libjpeg-turbo/libjpeg.a" "$prefix/lib/"
    cp "$1"/{jpeglib.h,jmorecfg.h,jerror.h} "$build_root/libjpeg-turbo/jconfig.h" "$prefix/include/"
}

# Debian's security fixes test "#if XML_DTD == 1", as the autotools build
# defines it; CMake's configuration header defines it empty.
build_expat() {
    cmake_configure "$1/expat" expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
    sed -i -e 's/^#define XML_DTD$/#define XML_DTD 1/' -e 's/^#define XML_NS$/#define XML_NS 1/' \
        "$build_root/expat/expat_config.h"
    cmake_install expat
}

build_libogg() { cmake_build "$1" libogg -DINSTALL_DOCS=OFF; }

build_libvorbis() { cmake_build "$1" libvorbis; }

build_box2d() {
    cmake_build "$1" box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
        -DBOX2D_BUILD_DOCS=OFF
}

build_glew() {
    cmake_configure "$1/build/cmake" glew -DBUILD_UTILS=OFF
    cmake_install glew glew_s
}

build_luajit() {
    local src=$build_root/luajit
    cp -a "$1" "$src"
    make -C "$src" -j "$jobs" HOST_CC="gcc" CROSS=$triple- CC=gcc-posix TARGET_SYS=Windows \
        BUILDMODE=static amalg >>"$log" 2>&1
    mkdir -p "$prefix/include/luajit-2.1"
    cp "$src"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h,lua.hpp,luajit.h} "$prefix/include/luajit-2.1/"
    cp "$src/src/libluajit.a" "$prefix/lib/libluajit-5.1.a"
}

# The runtime takes windows, events, game controllers and message boxes from
# SDL: its sound and its 2D renderer stay out.
build_libsdl2() {
    cmake_build "$1" libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_CCACHE=OFF \
        -DSDL_AUDIO=OFF -DSDL_RENDER=OFF
}

# Assimp with the importers the runtime reads (OBJ, 3DS, X, glTF) and no
# exporters; utf8cpp's headers come from Debian's libutfcpp-dev, which is
# what Debian's own Assimp is built with. Debian's packaging asks for its
# system Draco library whatever the options; glTF files compressed with
# Draco are left out here, so an empty package answers that request.
build_assimp() {
    mkdir -p "$build_root/no-draco"
    echo 'set(DRACO_LIBRARIES "")' >"$build_root/no-draco/draco-config.cmake"
    cmake_build "$1" assimp -Ddraco_DIR="$build_root/no-draco" -DASSIMP_BUILD_ALL_IMPORTERS_BY_DEFAULT=OFF \
        -DASSIMP_BUILD_OBJ_IMPORTER=ON -DASSIMP_BUILD_3DS_IMPORTER=ON \
        -DASSIMP_BUILD_X_IMPORTER=ON -DASSIMP_BUILD_GLTF_IMPORTER=ON \
        -DASSIMP_NO_EXPORT=ON -DASSIMP_BUILD_ALL_EXPORTERS_BY_DEFAULT=OFF \
        -DASSIMP_BUILD_TESTS=OFF -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF \
        -DASSIMP_BUILD_DOCS=OFF -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF \
        -DASSIMP_INSTALL_PDB=OFF -DASSIMP_BUILD_DRACO=OFF \
        -DCMAKE_CXX_FLAGS="-I/usr/include/utf8cpp"
}

# OpenAL Soft stays a DLL (OpenAL32.dll), as its licence asks of a library
# shipped with a program.
build_openal() {
    local src=$build_root/openal-src
    echo "$openal_sha256  $openal_archive" | sha256sum -c --quiet ||
        fail "$openal_archive is not the release archive it should be"
    mkdir -p "$src"
    tar xzf "$openal_archive" -C "$src" --strip-components=1
    cmake_build "$src" openal-soft -DBUILD_SHARED_LIBS=ON -DLIBTYPE=SHARED \
        -DCMAKE_C_FLAGS=-fcommon -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
        -DALSOFT_CONFIG=OFF -DALSOFT_HRTF_DEFS=OFF -DALSOFT_AMBDEC_PRESETS=OFF \
        -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static"
    licence openal-soft "$src/COPYING"
}

# build_one NAME VERSION_TEXT COMMAND...: runs the build once per prefix.
build_one() {
    local name=$1 version=$2 t0
    shift 2
    [ -f "$prefix/.built-$name" ] && return
    rm -rf "${build_root:?}/$name"
    t0=$(date +%s)
    "$@" || fail "building $name failed; the end of $log:
$(tail -n 30 "$log")"
    say "$name $version: $(($(date +%s) - t0)) s"
    echo "$name $version" >>"$prefix/versions.txt"
    touch "$prefix/.built-$name"
}

build_package() { # NAME SOURCE_DIR
    "build_$1" "$2" && licence "$1" "$2/debian/copyright"
}

start=$(date +%s)
for entry in "${libraries[@]}"; do
    read -r name dev <<<"$entry"
    [ -f "$prefix/.built-$name" ] && continue
    src=$(fetch "$name" "$(installed_version "$dev")")
    build_one "$name" "$(cat "$src/.pellora-version")" build_package "$name" "$src"
done
build_one openal-soft "1.19.1 (third_party)" build_openal

rm -rf "$build_root"
touch "$prefix/.complete"
say "done in $(($(date +%s) - start)) s"
echo "$prefix"
