#!/bin/sh
# Runs a Windows program under wine in a private, headless prefix:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The first call creates the prefix; parallel first calls wait for it under a lock.
set -eu

prefix=$1
shift

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Headless: never open windows on whatever display the caller has.
unset DISPLAY WAYLAND_DISPLAY

wine=$(command -v wine || command -v wine64 || true)
if [ -z "$wine" ]; then
    echo "wine-run: wine is not installed" >&2
    exit 127
fi
wineserver=$(command -v wineserver || true)
for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver; do
    if [ -z "$wineserver" ] && [ -x "$candidate" ]; then wineserver=$candidate; fi
done

create_prefix() {
    rm -rf "$prefix"
    mkdir -p "$prefix"
    # wineboot returns before its helpers are done; the server's exit marks the end.
    timeout 600 "$wine" wineboot --init >"$prefix.log" 2>&1 || return 1
    if [ -n "$wineserver" ]; then timeout 120 "$wineserver" --wait || true; fi
    touch "$prefix.ready"
}

if [ ! -f "$prefix.ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        if [ ! -f "$prefix.ready" ]; then
            # A failed first start is retried once from scratch.
            if ! create_prefix && ! create_prefix; then
                echo "wine-run: cannot create the wine prefix $prefix (log: $prefix.log)" >&2
                exit 1
            fi
        fi
    ) 9>"$prefix.lock"
fi

exec "$wine" "$@"
