#!/usr/bin/env python3
"""A stand-in hall of fame for the clients' tests, on a free loopback port: it keeps each
request it gets (one file per request in LOG_DIR: the method and path, a blank line, the
body) and answers as a hall would: a recording that holds "refuse me" gets 422 with a
reason, "busy" gets 503, any other 201 with one entry.

usage: tiny_hall.py PORT_FILE LOG_DIR"""
import http.server
import json
import os
import sys

port_file, log_dir = sys.argv[1], sys.argv[2]
count = 0


class Hall(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def keep(self, body):
        global count
        count += 1
        with open(os.path.join(log_dir, "%04d" % count), "wb") as f:
            f.write(("%s %s\n\n" % (self.command, self.path)).encode() + body)

    def answer(self, status, value):
        data = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        self.keep(b"")
        self.answer(200, {"hall": "bloxen-hall", "version": "test"})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        self.keep(body)
        if b"refuse me" in body:
            self.answer(422, {"error": "not plausible: 40 keys in one tick"})
        elif b"busy" in body:
            self.answer(503, {"error": "busy"})
        else:
            self.answer(201, {"entries": [{"id": count, "score": 12300, "rows": 123, "pieces": 300,
                                           "name": "Ann", "live": False, "challenge": False,
                                           "rank": {"all": 9, "day": 4, "week": 6}}]})


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Hall)
with open(port_file + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".new", port_file)
server.serve_forever()
