#!/bin/sh
# sources-zip.sh SOURCE_DIR DEBIAN_SOURCES NAME ZIP - the sources of the
# Windows programs, as the GPL asks them to be published beside programs
# built with x264: ZIP holds NAME/, Orvanth's own tree (the files git keeps
# there, with their changes, else the whole tree without its build
# folders), and libraries/, each bundled library's Debian source package as
# fetched (the .dsc, the original archives, the Debian changes; dpkg-source
# -x unpacks one), with a README.txt saying how they fit.
set -e
source_dir=$1
debian_sources=$2
name=$3
zip=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/$name" "$work/libraries"
if [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$source_dir" && pwd -P)" ]; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | (cd "$work/$name" && tar -xf -)
else
    (cd "$source_dir" && tar --exclude=./build --exclude='./build-*' -cf - .) | (cd "$work/$name" && tar -xf -)
fi
for package in "$debian_sources"/*/; do
    cp "$package"* "$work/libraries/"
done
cat > "$work/README.txt" <<EOF
The sources of orvanth-win64.zip

$name/    Orvanth itself; scripts/build-windows.sh builds the programs and
          the zip from it on Debian 12 (see README.md, "On Windows").
libraries/  the source package of each library linked into the programs,
          as Debian publishes it: "dpkg-source -x NAME.dsc" unpacks one
          with Debian's changes applied. windows/libs/libs.mk in the
          tree above says which parts of each are built, and how.
EOF
sed -i 's/$/\r/' "$work/README.txt"
rm -f "$zip.part"
(cd "$work" && zip -q -r -X "$zip.part" README.txt "$name" libraries)
mv "$zip.part" "$zip"
