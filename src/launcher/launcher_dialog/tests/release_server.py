#!/usr/bin/env python3
"""A local HTTPS server standing in for the release interface in tests.

Usage: release_server.py CERT KEY PORT_FILE SCENARIO_FILE RECORD_FILE

Each request reads SCENARIO_FILE: the status on the first line, the mode on
the second ("normal", "slow": says nothing for 30 s, "stall": sends the
headers and the body's first bytes and then nothing for 30 s, "big:N": a body
of N bytes that holds the tag at its start, "moved" and "moved_insecure": a
301 to /moved over HTTPS or plain HTTP, which then answers normally), and the
body after that. The request
line and the names of the headers that came with it are appended to
RECORD_FILE, one request per line.
"""
import http.server
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        with open(sys.argv[5], "a") as record:
            headers = ",".join(f"{k}={v}" for k, v in self.headers.items())
            record.write(f"{self.path}|{headers}\n")
        with open(sys.argv[4]) as scenario:
            status = int(scenario.readline())
            mode = scenario.readline().strip()
            body = scenario.read().encode()
        if mode == "slow":
            time.sleep(30)
            return
        if mode.startswith("moved") and self.path != "/moved":
            scheme = "http" if mode == "moved_insecure" else "https"
            self.send_response(301)
            self.send_header("Location", f"{scheme}://{self.headers['Host']}/moved")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if mode.startswith("big:"):
            size = int(mode[4:])
            body = body + b" " * (size - len(body))
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            if mode == "stall":
                self.wfile.write(body[:8])
                self.wfile.flush()
                time.sleep(30)
                return
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(sys.argv[3] + ".part", "w") as port:
        port.write(str(server.server_address[1]))
    import os
    os.replace(sys.argv[3] + ".part", sys.argv[3])
    server.serve_forever()


if __name__ == "__main__":
    main()
