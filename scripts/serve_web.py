#!/usr/bin/env python3
# serve_web.py -- serves a folder on loopback for ./run web: the first free port from FIRST_PORT
# on, bound on 127.0.0.1, the address it prints, which it prints only once the socket is bound.
# Usage: serve_web.py FOLDER [FIRST_PORT]   (8000 when not given; tries 100 ports)
import functools
import http.server
import sys

HOST = "127.0.0.1"  # a numeric address: "localhost" may lead the browser to another server on ::1


class Handler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile a module only when it comes as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}


def bind(folder, first_port):
    handler = functools.partial(Handler, directory=folder)
    for port in range(first_port, first_port + 100):
        try:
            return http.server.ThreadingHTTPServer((HOST, port), handler)
        except OSError:
            continue  # taken (or refused): the next one
    sys.exit(f"serve_web: no free port on {HOST} from {first_port} to {first_port + 99}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: serve_web.py FOLDER [FIRST_PORT]")
    server = bind(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 8000)
    port = server.server_address[1]
    print(f"GobRun in the browser: http://{HOST}:{port}/ (Ctrl+C stops the server)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
