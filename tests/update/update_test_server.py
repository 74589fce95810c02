#!/usr/bin/env python3
"""A small HTTP server on 127.0.0.1 for the update checker's tests.

Serves the files of ROOT and, besides, a few routes that a plain file server cannot:
  /status/<code>/...           answers with that status and a short body
  /delay/<seconds>/<file>      waits, then sends <file>
  /redirect?to=<url>           answers 302 with Location <url>
  /slow/<file>?chunk=N&delay=S sends <file> in N-byte pieces, S seconds apart
  /echo/...                    answers with a manifest that repeats the request's
                               User-Agent as "title" and Accept as "notes"
It binds a free port and writes the port number to PORT_FILE once it listens.
"""

import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


class Handler(SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send_head_for(self, status, length, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parsed.query)
        parts = parsed.path.split("/", 2)
        route = parts[1] if len(parts) > 1 else ""
        rest = parts[2] if len(parts) > 2 else ""

        if route == "status":
            body = b"status page\n"
            self.send_head_for(int(rest.split("/")[0]), len(body), "text/plain")
            self.wfile.write(body)
        elif route == "delay":
            seconds, _, name = rest.partition("/")
            time.sleep(float(seconds))
            body = self.read_file(name)
            self.send_head_for(200, len(body))
            self.wfile.write(body)
        elif route == "redirect":
            self.send_response(302)
            self.send_header("Location", query["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif route == "slow":
            self.send_slowly(self.read_file(rest), int(query.get("chunk", ["1024"])[0]),
                             float(query.get("delay", ["0.2"])[0]))
        elif route == "echo":
            body = json.dumps({"version": "1.0.0",
                               "title": self.headers.get("User-Agent", ""),
                               "notes": self.headers.get("Accept", "")}).encode()
            self.send_head_for(200, len(body), "application/json")
            self.wfile.write(body)
        else:
            super().do_GET()

    def read_file(self, name):
        with open(os.path.join(self.directory, os.path.basename(name)), "rb") as f:
            return f.read()

    def send_slowly(self, body, chunk, delay):
        self.send_head_for(200, len(body))
        try:
            for start in range(0, len(body), chunk):
                self.wfile.write(body[start:start + chunk])
                self.wfile.flush()
                time.sleep(delay)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    root, port_file = sys.argv[1], sys.argv[2]

    def handler(*args, **kwargs):
        return Handler(*args, directory=root, **kwargs)

    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True

    temporary = port_file + ".part"
    with open(temporary, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(temporary, port_file)

    # The test that started this server may die without stopping it; follow it then.
    parent = os.getppid()

    def watch_parent():
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
