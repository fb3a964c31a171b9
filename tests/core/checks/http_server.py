#!/usr/bin/python3
"""An HTTP or HTTPS server on 127.0.0.1 for the checks' tests.

Usage: http_server.py PORT_FILE [CERT KEY]

Listens on a free port of 127.0.0.1 and writes it to PORT_FILE. Paths:
/status/N answers N with the body "status N"; /slow/S waits S seconds,
then answers 200. Ends on SIGTERM.
"""

import http.server
import os
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        parts = self.path.strip("/").split("/")
        code = 200
        if parts[0] == "status" and len(parts) > 1:
            code = int(parts[1])
        elif parts[0] == "slow" and len(parts) > 1:
            time.sleep(float(parts[1]))
        body = ("status %d\n" % code).encode()
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
