#!/bin/sh
# zip_test.sh WINE_RUN WINE_PREFIX BUILD_DIR SOURCE_DIR - the zips hold what a
# player and a reader of the sources need, and the programs run from the
# unpacked folder (its name not ASCII) and from another folder.
. "$(dirname "$0")/common.sh"
zip="$build/orvanth-win64.zip"
[ -f "$zip" ] || fail "no $zip"
expected="orvanth-win64/
orvanth-win64/LICENSE.txt
orvanth-win64/README.txt
orvanth-win64/data/
orvanth-win64/data/(velkora.xm
orvanth-win64/data/orvanth.dat
orvanth-win64/licences/
orvanth-win64/licences/FFmpeg.txt
orvanth-win64/licences/GPL-2.txt
orvanth-win64/licences/LGPL-2.1.txt
orvanth-win64/licences/SDL2.txt
orvanth-win64/licences/libjpeg-turbo.txt
orvanth-win64/licences/libopenmpt.txt
orvanth-win64/licences/mingw-w64.txt
orvanth-win64/licences/x264.txt
orvanth-win64/licences/zlib.txt
orvanth-win64/orvanth-render.exe
orvanth-win64/orvanth.exe"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "the zip holds:
$listed"
unpack_zip
cmp -s "$UNPACKED/data/orvanth.dat" "$build/data/orvanth.dat" || fail "the zip's orvanth.dat is not the build's"
grep -q "Copyright (c) 2026 the Orvanth developers" "$UNPACKED/LICENSE.txt" || fail "LICENSE.txt"
grep -q "GNU GENERAL PUBLIC LICENSE" "$UNPACKED/licences/GPL-2.txt" || fail "GPL-2.txt"
for text in README.txt LICENSE.txt; do
    [ "$(head -n 1 "$UNPACKED/$text" | od -An -c | tr -d ' \n' | tail -c 4)" = '\r\n' ] || fail "$text has no CR LF"
done
for exe in orvanth orvanth-render; do
    file=$UNPACKED/$exe.exe
    # A console program for x86-64 Windows, stripped, with nothing but
    # Windows' own DLLs to load, its icon and its version information.
    file "$file" | grep -q 'PE32+ executable (console) x86-64' || fail "$exe.exe: $(file "$file")"
    x86_64-w64-mingw32-objdump -h "$file" | grep -q ' \.debug' && fail "$exe.exe is not stripped"
    dlls=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    for dll in $dlls; do
        case $dll in
            kernel32.dll|user32.dll|gdi32.dll|winmm.dll|imm32.dll|ole32.dll|oleaut32.dll|version.dll|\
            advapi32.dll|setupapi.dll|shell32.dll|rpcrt4.dll|bcrypt.dll|msvcrt.dll) ;;
            *) fail "$exe.exe loads $dll (all of: $dlls)" ;;
        esac
    done
    x86_64-w64-mingw32-objdump -h "$file" | grep -q ' \.rsrc' || fail "$exe.exe has no resources"
    strings -el "$file" | grep -qx "$exe.exe" || fail "$exe.exe has no version information"
    strings -a "$file" | grep -q 'IHDR' || fail "$exe.exe has no PNG icon"
done

# The renderer finds the data beside it, started in its folder or elsewhere,
# and draws the golden list's frames.
head -n 100 "$source/tests/golden/show60.crc" > "$SCRATCH/golden-start.crc"
mkdir -p "$SCRATCH/elsewhere"
for where in "$UNPACKED" "$SCRATCH/elsewhere"; do
    (cd "$where" && $WINE "$UNPACKED/orvanth-render.exe" --crc --end 0:02 > "$SCRATCH/start.crc" 2> "$SCRATCH/render.err") ||
        fail "orvanth-render.exe in $where: $(cat "$SCRATCH/render.err")"
    head -n 100 "$SCRATCH/start.crc" | cmp -s - "$SCRATCH/golden-start.crc" ||
        fail "orvanth-render.exe in $where drew other frames: $(head -n 3 "$SCRATCH/start.crc")"
done
# The show too, up to the display, which is not there (status 3): the song
# was read from the data folder beside it, whatever the folder it started
# in (a prefix that never has a display). Started through Windows' own
# command line with its input from NUL, it does not ask for the sound
# device either.
unset DISPLAY WAYLAND_DISPLAY
for where in "$UNPACKED" "$SCRATCH/elsewhere"; do
    status=0
    (cd "$where" && SDL_AUDIODRIVER=dummy wine_in no-display "$UNPACKED/orvanth.exe" < /dev/null \
        > "$SCRATCH/show.out" 2>&1) || status=$?
    [ "$status" = 3 ] || fail "orvanth.exe in $where ended with $status: $(cat "$SCRATCH/show.out")"
    grep -q "Vesa VBE initialization error" "$SCRATCH/show.out" || fail "orvanth.exe in $where: $(cat "$SCRATCH/show.out")"
done
status=0
(cd "$UNPACKED" && SDL_AUDIODRIVER=dummy wine_in no-display cmd /c "orvanth.exe < NUL" \
    > "$SCRATCH/cmd.out" 2>&1 < /dev/null) || status=$?
[ "$status" = 3 ] || fail "from cmd with NUL: status $status: $(cat "$SCRATCH/cmd.out")"
grep -q "no terminal to ask on" "$SCRATCH/cmd.out" || fail "from cmd with NUL: $(cat "$SCRATCH/cmd.out")"
grep -q "Type a number" "$SCRATCH/cmd.out" && fail "from cmd with NUL, it asked: $(cat "$SCRATCH/cmd.out")"

# The sources beside it: each library's Debian source package and the tree.
sources_zip="$build/orvanth-win64-sources.zip"
[ -f "$sources_zip" ] || fail "no $sources_zip"
listed=$(unzip -Z1 "$sources_zip")
for package in libsdl2 libopenmpt libjpeg-turbo x264 ffmpeg zlib; do
    echo "$listed" | grep -q "^libraries/${package}_.*\.dsc$" || fail "no $package source package in the sources zip"
    echo "$listed" | grep -q "^libraries/${package}_.*\.orig\.tar\." || fail "no $package original archive in the sources zip"
done
for file in CMakeLists.txt LICENSE scripts/build-windows.sh windows/libs/libs.mk driver/demo.cpp; do
    echo "$listed" | grep -q "^orvanth-[0-9.]*/$file$" || fail "no $file in the sources zip"
done
echo "the zips and the programs in them: passed"
