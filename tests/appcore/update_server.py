#!/usr/bin/env python3
"""HTTPS file server on 127.0.0.1 for the updater tests.

Usage: update_server.py ROOT CERT KEY LOG. Prints the port on the first line.
Paths under /broken/ send half of the file after announcing all of it, then close;
paths under /nolength/ send the file without a Content-Length.
Every request path is appended to LOG.
"""
import http.server
import os
import ssl
import sys

root, cert, key, log = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log, "a") as out:
            out.write(self.path + "\n")
        mode = "plain"
        path = self.path
        for prefix in ("/broken/", "/nolength/"):
            if path.startswith(prefix):
                mode = prefix.strip("/")
                path = "/" + path[len(prefix):]
        file = os.path.normpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(root) or not os.path.isfile(file):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        data = open(file, "rb").read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if mode == "nolength":
            self.send_header("Connection", "close")
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "broken":
            data = data[: len(data) // 2]
        for start in range(0, len(data), 4096):
            self.wfile.write(data[start : start + 4096])
            self.wfile.flush()
        if mode != "plain":
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
