#!/usr/bin/env python3
"""serve-web.py - serves the browser version (build-web/) on 127.0.0.1.

Usage: scripts/serve-web.py [DIR] [PORT]   (default build-web, the first free port from 8000)
Prints the address to open; Ctrl+C stops the server.
"""
import functools
import http.server
import os
import sys


def main():
    directory = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    first = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    if not os.path.isfile(os.path.join(directory, "index.html")):
        sys.exit(f"serve-web.py: {directory}/index.html is missing (scripts/build-web.sh builds it)")
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=directory)
    handler.log_message = lambda *args: None
    for port in range(first, first + 100):
        try:
            server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
            break
        except OSError:
            continue
    else:
        sys.exit(f"serve-web.py: no free port from {first} to {first + 99}")
    print(f"The show is at http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
