#!/usr/bin/env bash
# Builds the Windows release of Pellora with MinGW-w64: the folder
# build/windows/Pellora/ (pellora.exe, OpenAL32.dll, LICENSES.txt, the bundled
# games with a launcher each, README.txt) and build/windows/pellora-windows.zip.
# The Linux release build (build/release) comes first: its tools pack the
# games' art, and its pellora fuses Windows games (see README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh windows
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DPELLORA_TESTS=OFF
prefix=$(scripts/windows-deps.sh | tail -n 1)

out=build/windows
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# The same options as the test command's cross build, whose objects the
# compiler cache then shares.
cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLORA_WERROR=ON -DPELLORA_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DPELLORA_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build "$out/build" --target pellora

release=$out/Pellora
rm -rf "$release" "$out/pellora-windows.zip"
mkdir -p "$release/games"
x86_64-w64-mingw32-strip -o "$release/pellora.exe" "$out/build/pellora.exe"
cp "$prefix/bin/OpenAL32.dll" "$release/"
cp docs/windows-readme.txt "$release/README.txt"
# The licences of the libraries in pellora.exe and beside it.
{
    echo "Pellora for Windows carries these libraries, built from their Debian source"
    echo "packages (OpenAL Soft from its release archive):"
    cat "$prefix/versions.txt"
    for licence in "$prefix"/share/licenses/*/*; do
        printf '\n\n===== %s =====\n\n' "$(basename "$(dirname "$licence")")"
        cat "$licence"
    done
} >"$release/LICENSES.txt"

# The games without the art they were packed from. They start on Direct3D 9,
# the Windows default ("driver = OpenGL;" in a game's pellora.cfg changes
# that), but for the shader example, whose shaders are GLSL.
launcher() { # FILE GAME
    printf '@start "" "%%~dp0pellora.exe" "%%~dp0games\\%s"\r\n' "$2" >"$release/$1"
}
for game in demo duel gui-gallery hello shaders; do
    mkdir -p "$release/games/$game"
    cp -r "games/$game/pellora" "$release/games/$game/"
    if [ "$game" = shaders ]; then
        cp "games/$game/pellora.cfg" "$release/games/$game/"
    else
        sed 's/^\( *driver *= *\)OpenGL;/\1DX9;/' "games/$game/pellora.cfg" \
            >"$release/games/$game/pellora.cfg"
    fi
done
launcher "Starfall.bat" demo
launcher "Comet Duel.bat" duel
launcher "GUI Gallery.bat" gui-gallery

(cd "$out" && zip -q -r -X pellora-windows.zip Pellora)
echo "Windows release: $root/$release"
echo "                 $root/$out/pellora-windows.zip"
