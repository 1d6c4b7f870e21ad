#!/usr/bin/env python3
"""serve.py -- serves a folder on loopback as a static host would, with the page's strict policy.

Every answer carries the Content-Security-Policy the game's page must live under. The port (a free
one unless --port names it) is printed on stdout once the socket listens, then the server runs until
it is ended.

Usage: serve.py DIR [--port N] [--policy POLICY]
"""
import argparse
import functools
import http.server
import sys

POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; img-src 'self' data:"


class Handler(http.server.SimpleHTTPRequestHandler):
    policy = POLICY

    def end_headers(self):
        self.send_header("Content-Security-Policy", self.policy)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--policy", default=POLICY)
    args = parser.parse_args()
    Handler.policy = args.policy
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), functools.partial(Handler, directory=args.dir))
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
