#!/usr/bin/env python3
"""A speed-test server on 127.0.0.1 for benchmarks and for looking at the Speed Test by hand.

Serves /brindlex/speedtest-servers.json (one server pointing back here), /empty.php (latency
and upload: 200 after reading the body) and /garbage.php?ckSize=N (N MiB of incompressible
bytes). Prints its base address, then serves until killed.
"""
import http.server
import json
import os
import socketserver
import sys
import urllib.parse

CHUNK = os.urandom(1 << 20)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _reply(self, status, body=b"", content_type="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/brindlex/speedtest-servers.json":
            base = "http://127.0.0.1:%d/" % self.server.server_address[1]
            servers = [{"id": 1, "name": "Loopback", "server": base, "dlURL": "garbage.php",
                        "ulURL": "empty.php", "pingURL": "empty.php", "getIpURL": "getIP.php",
                        "sponsorName": "This machine", "sponsorURL": "https://example.org/",
                        "country": "NL"},
                       {"id": 2, "name": "Loopback (second)", "server": base,
                        "dlURL": "garbage.php", "ulURL": "empty.php", "pingURL": "empty.php",
                        "getIpURL": "getIP.php", "sponsorName": "Also this machine",
                        "sponsorURL": "https://example.org/", "country": "DE"}]
            return self._reply(200, json.dumps(servers).encode(), "application/json")
        if url.path == "/empty.php":
            return self._reply(200)
        if url.path == "/garbage.php":
            query = urllib.parse.parse_qs(url.query)
            chunks = min(int(query.get("ckSize", ["100"])[0]), 4096)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(chunks * len(CHUNK)))
            self.end_headers()
            try:
                for _ in range(chunks):
                    self.wfile.write(CHUNK)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        self._reply(404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        while length > 0:
            got = self.rfile.read(min(length, 1 << 20))
            if not got:
                break
            length -= len(got)
        self._reply(200)


# A process per connection, so parallel streams do not share one interpreter lock.
class Server(socketserver.ForkingMixIn, http.server.HTTPServer):
    allow_reuse_address = True


if __name__ == "__main__":
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = Server(("127.0.0.1", port), Handler)
    print("http://127.0.0.1:%d" % server.server_address[1], flush=True)
    server.serve_forever()
