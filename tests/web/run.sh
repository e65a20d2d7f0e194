#!/bin/sh
# Runs the page's tests (page.test.mjs) in the system's Chromium, headless,
# on the page scripts/build-web.sh built into build-web/ and the native
# build in build/ (orvanth-render and the golden list are the reference).
# puppeteer-core comes from the npm registry as package-lock.json pins it;
# a registry that cannot be reached ends the run with a message.
#   tests/web/run.sh [--install-only]
set -e
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    if ! timeout 300 npm ci --no-audit --no-fund --loglevel=error --fetch-timeout=30000 --fetch-retries=1; then
        echo "tests/web/run.sh: puppeteer-core could not be installed from the npm registry" >&2
        exit 1
    fi
fi
[ "$1" = "--install-only" ] && exit 0
exec node --test --test-concurrency=1 --test-reporter=spec page.test.mjs
