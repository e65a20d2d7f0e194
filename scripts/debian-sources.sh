# debian-sources.sh - Debian source packages fetched without touching the
# system's apt lists; sourced by scripts/build-web.sh and
# scripts/build-windows.sh:
#   fetch_debian_sources PROGRAM CACHE SOURCES PACKAGE...
# puts each PACKAGE (name=version, or name/suite) into SOURCES/NAME/ (its
# .dsc, original archives and Debian changes), through a private list of
# source archives kept in CACHE/apt: the system's own Debian entries
# (deb822 .sources files and one-line .list files), turned into deb-src
# entries. A package already there is not fetched again. A mirror that
# cannot be reached ends the build with a message (PROGRAM's), it does not
# wait for ever.
#   unpack_debian_sources SOURCES FOLDER PACKAGE...
# unpacks each fetched PACKAGE into FOLDER/NAME, Debian's changes applied.
fetch_debian_sources() {
    program=$1
    apt_dir="$2/apt"
    sources=$3
    shift 3
    rm -rf "$apt_dir/parts"
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -q '^URIs:.*debian' "$f" &&
            sed 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/parts/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && grep -q '^deb .*debian' "$f" &&
            grep '^deb .*debian' "$f" | sed 's/^deb /deb-src /' > "$apt_dir/parts/$(basename "$f" .list).list"
    done
    if [ -z "$(ls "$apt_dir/parts")" ]; then
        echo "$program: the system's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d) name no Debian archive to fetch the libraries' source packages from" >&2
        exit 1
    fi
    apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/parts \
-o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root \
-o Acquire::http::Timeout=30 -o Acquire::https::Timeout=30 -o Acquire::Retries=2"
    if ! timeout 300 apt-get $apt_options -qq update; then
        echo "$program: the Debian mirror's source lists could not be fetched" >&2
        exit 1
    fi
    for p in "$@"; do
        dir="$sources/${p%%[=/]*}"
        [ -n "$(ls "$dir"/*.dsc 2>/dev/null)" ] && continue
        rm -rf "$dir.part"
        mkdir -p "$dir.part"
        if ! (cd "$dir.part" && timeout 600 apt-get $apt_options -qq source --download-only "$p"); then
            echo "$program: the source package $p could not be fetched from the Debian mirror" >&2
            exit 1
        fi
        mv "$dir.part" "$dir"
    done
}

unpack_debian_sources() {
    sources=$1
    folder=$2
    shift 2
    for p in "$@"; do
        name=${p%%[=/]*}
        # dpkg-source checks the files against the .dsc that apt verified.
        dpkg-source -x "$sources/$name/"*.dsc "$folder/$name" > "$folder/unpack.log" 2>&1 ||
            { cat "$folder/unpack.log" >&2; exit 1; }
    done
}
