# serve_isolated.py -- serves a folder on loopback as a cross-origin isolated site, where the
# page's performance.now() counts in microseconds rather than tenths of a millisecond: for the timed
# page of tools/web_speed.sh only.
# Usage: python3 serve_isolated.py PORT DIR
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def log_message(self, *args):
        pass


port, folder = int(sys.argv[1]), sys.argv[2]
http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder)).serve_forever()
