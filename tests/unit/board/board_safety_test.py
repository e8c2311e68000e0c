#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kv3-board on a network: what it answers to what it must not serve.

Against the tests' PostgreSQL server, over plain sockets and Python's HTTP and TLS
clients: URLs that try SQL, the cap on connections and on a request's size, the viewer's
password, TLS with a certificate made here, the faults of its files at start-up, a clean
stop on SIGTERM, and pages still answered while the line's server is out of reach.

Usage: board_safety_test.py KV3_BOARD KV3_TEST PG_TEST_DIR
"""
import base64
import http.client
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from board_harness import Board, Line  # noqa: E402

BOARD, KV3_TEST, PG_DIR = sys.argv[1:4]
VIEWER_PAGE_PASSWORD = "tile-watcher-7"


def request(board, path="/", headers=None, context=None, timeout=10):
    """Status, headers and body of one GET."""
    if board.scheme == "https":
        connection = http.client.HTTPSConnection("127.0.0.1", board.port, context=context, timeout=timeout)
    else:
        connection = http.client.HTTPConnection("127.0.0.1", board.port, timeout=timeout)
    try:
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        return response.status, dict(response.getheaders()), response.read()
    finally:
        connection.close()


def basic(password, user="viewer"):
    return {"Authorization": "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()}


class Stream:
    """A page's live stream on a socket of its own, once its first event has come."""

    def __init__(self, board):
        self.socket = socket.create_connection(("127.0.0.1", board.port), timeout=10)
        self.socket.sendall(b"GET /events HTTP/1.1\r\nHost: board\r\nAccept: text/event-stream\r\n\r\n")
        self.received = b""
        while b"\n\n" not in self.received.partition(b"\r\n\r\n")[2]:
            chunk = self.socket.recv(65536)
            if not chunk:
                raise AssertionError("the stream ended before its first event: %r" % self.received)
            self.received += chunk
        assert self.received.startswith(b"HTTP/1.1 200"), self.received

    def read_to_end(self):
        while True:
            chunk = self.socket.recv(65536)
            if not chunk:
                return
            self.received += chunk

    def close(self):
        self.socket.close()


class CuttableRelay:
    """A TCP relay to the line's server that can be cut as a network is: its connections
    end, and new ones are taken but never answered, as when packets go nowhere."""

    def __init__(self, host, port):
        self.target = (host, int(port))
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.cut, self.relayed, self.held = False, [], []
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with self.lock:
                if self.cut:
                    self.held.append(client)
                    continue
                server = socket.create_connection(self.target)
                self.relayed += [client, server]
            for source, sink in ((client, server), (server, client)):
                threading.Thread(target=self.pump, args=(source, sink), daemon=True).start()

    @staticmethod
    def pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def cut_off(self):
        with self.lock:
            self.cut = True
            for end in self.relayed:
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                end.close()
            self.relayed = []

    def join_again(self):
        with self.lock:
            self.cut = False
            for end in self.held:
                end.close()
            self.held = []

    def close(self):
        self.listener.close()
        self.cut_off()
        self.join_again()


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError("waited %.0f s for %s" % (seconds, what))


class BoardSafetyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.line = Line(KV3_TEST, PG_DIR)
        cls.line.insert_run("st-1", "KV3-000001", "pass")
        # A certificate for 127.0.0.1, its key, and a second key that is not its own.
        cls.certificate, cls.key, cls.other_key = (cls.line.path(n) for n in ("board.crt", "board.key", "other.key"))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", cls.key, "-out", cls.certificate], check=True, capture_output=True)
        subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-out", cls.other_key], check=True, capture_output=True)
        cls.password_file = cls.line.path("viewer-password")
        cls.line.write_private(cls.password_file, VIEWER_PAGE_PASSWORD + "\n")

    @classmethod
    def tearDownClass(cls):
        cls.line.close()

    def board(self, *arguments, **keywords):
        board = Board(BOARD, self.line, *arguments, **keywords)
        self.addCleanup(board.stop)
        return board

    def test_urls_trying_sql_reach_no_query(self):
        board = self.board()
        runs = self.line.psql(self.line.database, "SELECT count(*) FROM runs")
        for path in ["/api/line';DROP%20TABLE%20runs;--", "/api/line%27%20OR%20%271%27=%271",
                     "/%27;SELECT%20pg_sleep(5);--", "/api/line/..%2F..%2Fetc%2Fpasswd", "/stations?name=x'--"]:
            with self.subTest(path):
                status, headers, _ = request(board, path)
                self.assertIn(status, (400, 404))
                self.assertIn("default-src 'none'", headers.get("Content-Security-Policy", ""))
        # A page's own argument reaches its query as a value only: no such unit or
        # station, and nothing else happens.
        for path in ["/api/unit?serial=x%27%20OR%20%271%27=%271", "/api/unit?serial=x%27;DROP%20TABLE%20runs;--",
                     "/api/station?name=st-1%27%20OR%20%271%27=%271", "/api/station?name=st-1%27;DELETE%20FROM%20runs;--"]:
            with self.subTest(path):
                status, _, body = request(board, path)
                self.assertLess(status, 500, body)
                self.assertNotIn(b"KV3-000001", body)
        # A query string is no part of any query: the same state as without it.
        status, _, body = request(board, "/api/line?station=st-1%27%20OR%20%271%27=%271")
        self.assertEqual(status, 200)
        self.assertEqual(body, request(board, "/api/line")[2])
        self.assertEqual(self.line.psql(self.line.database, "SELECT count(*) FROM runs"), runs)
        self.assertEqual(board.stop(), 0)
        self.assertEqual(board.errors(), "")

    def test_connections_over_the_cap_get_503(self):
        board = self.board("--max-connections", "3")
        streams = [Stream(board) for _ in range(3)]
        try:
            status, _, body = request(board)
            self.assertEqual(status, 503)
            self.assertIn(b"Too many connections", body)
            # A stream that ends frees its place.
            streams.pop().close()
            wait_for(lambda: request(board)[0] == 200, 5, "a place among the connections")
        finally:
            for stream in streams:
                stream.close()

    def test_a_request_over_the_size_gets_413(self):
        board = self.board()
        status, _, _ = request(board, headers={"X-Filler": "x" * 100_000})
        self.assertEqual(status, 413)
        self.assertEqual(request(board, headers={"X-Filler": "x" * 4_000})[0], 200)

    def test_the_viewers_password(self):
        board = self.board("--password-file", self.password_file)
        for name, headers in [("none", {}), ("wrong", basic("tile-watcher-8")), ("empty", basic("")),
                              ("not basic", {"Authorization": "Bearer " + VIEWER_PAGE_PASSWORD}),
                              ("not base64", {"Authorization": "Basic %%%"})]:
            for path in ("/", "/events", "/api/line", "/board.js", "/unit?serial=KV3-000001",
                         "/api/station?name=st-1", "/nowhere"):
                with self.subTest(name, path=path):
                    status, answer_headers, body = request(board, path, headers)
                    self.assertEqual(status, 401)
                    self.assertEqual(body, b"")
                    self.assertIn("Basic", answer_headers.get("WWW-Authenticate", ""))
        status, _, body = request(board, "/", basic(VIEWER_PAGE_PASSWORD))
        self.assertEqual(status, 200)
        self.assertIn(b"board.js", body)
        self.assertEqual(board.stop(), 0)
        self.assertNotIn(VIEWER_PAGE_PASSWORD, board.errors())

    def test_tls_with_a_certificate_and_the_password(self):
        # The password on the line's network is taken over TLS.
        board = self.board("--listen", "0.0.0.0", "--tls-certificate", self.certificate, "--tls-key", self.key,
                           "--password-file", self.password_file)
        self.assertEqual(board.scheme, "https")
        context = ssl.create_default_context(cafile=self.certificate)
        status, headers, body = request(board, "/", basic(VIEWER_PAGE_PASSWORD), context=context)
        self.assertEqual(status, 200)
        self.assertIn(b"board.js", body)
        self.assertEqual(request(board, "/", context=context)[0], 401)
        # Plain HTTP on the TLS port fails the handshake: no answer of the board's.
        with socket.create_connection(("127.0.0.1", board.port), timeout=10) as plain:
            plain.sendall(b"GET / HTTP/1.1\r\nHost: board\r\n\r\n")
            answer = b""
            try:
                while chunk := plain.recv(65536):
                    answer += chunk
            except ConnectionResetError:
                pass
        self.assertFalse(answer.startswith(b"HTTP/"), answer)
        self.assertNotIn(b"board.js", answer)

    def test_start_up_faults_of_its_files_and_settings(self):
        not_pem = self.line.path("not-pem")
        empty = self.line.path("empty-password")
        with open(not_pem, "w") as f:
            f.write("no certificate here\n")
        self.line.write_private(empty, "\n")
        tls = ["--tls-certificate", self.certificate, "--tls-key"]
        cases = [
            ("key not the certificate's", tls + [self.other_key], 5, "is not the key of the certificate"),
            ("certificate missing", ["--tls-certificate", self.line.path("none.crt"), "--tls-key", self.key], 5,
             "cannot read the TLS certificate file"),
            ("certificate not PEM", ["--tls-certificate", not_pem, "--tls-key", self.key], 5, "holds no certificate"),
            ("key not PEM", tls + [not_pem], 5, "holds no unencrypted private key"),
            ("password file empty", ["--password-file", empty], 5, "has no password"),
            ("password file missing", ["--password-file", self.line.path("none")], 5, "cannot read the viewer's"),
            ("certificate without key", ["--tls-certificate", self.certificate], 2, "needs its key"),
            ("password in the clear", ["--listen", "0.0.0.0", "--password-file", self.password_file], 2,
             "in the clear"),
            ("settings file missing", ["--settings", self.line.path("none.conf")], 2, "cannot read the settings"),
            ("connections none", ["--max-connections", "0"], 2, "no number from 1 to"),
            ("an address not this PC's", ["--listen", "192.0.2.1"], 4, "cannot serve on 192.0.2.1 port 0"),
        ]
        for name, arguments, status, message in cases:
            with self.subTest(name):
                result = subprocess.run([BOARD, "--port", "0", "--server", self.line.uri, *arguments],
                                        env=self.line.env, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertNotIn(VIEWER_PAGE_PASSWORD, result.stderr)

    def test_settings_file_serves_as_the_options(self):
        settings = self.line.path("board.conf")
        with open(settings, "w") as f:
            f.write("[records]\nserver=%s\n[board]\nlisten=127.0.0.1\nport=0\npassword=%s\n"
                    % (self.line.uri, VIEWER_PAGE_PASSWORD))
        process = subprocess.Popen([BOARD, "--settings", settings], env=self.line.env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            printed = process.stdout.readline()
            self.assertRegex(printed, r"^serving the line's board on http://127\.0\.0\.1:\d+/$")
            port = int(printed.rsplit(":", 1)[1].strip("/\n"))
            board = type("Served", (), {"scheme": "http", "port": port})
            self.assertEqual(request(board)[0], 401)
            self.assertEqual(request(board, "/", basic(VIEWER_PAGE_PASSWORD))[0], 200)
        finally:
            process.terminate()
            process.communicate(timeout=30)
        self.assertEqual(process.returncode, 0)

    def test_sigterm_ends_the_streams_and_exits_0(self):
        board = self.board()
        stream = Stream(board)
        try:
            board.process.terminate()
            stream.read_to_end()
            self.assertEqual(board.process.wait(timeout=10), 0)
        finally:
            stream.close()

    def test_pages_answer_while_the_line_server_is_out_of_reach(self):
        relay = CuttableRelay(self.line.pg["KV3_PG_HOST"], self.line.pg["KV3_PG_PORT"])
        self.addCleanup(relay.close)
        board = self.board(uri=self.line.uri_at("127.0.0.1", relay.port))
        self.assertEqual(request(board, "/api/line")[0], 200)
        relay.cut_off()
        wait_for(lambda: request(board, "/api/line")[0] == 503, 10, "the board to notice the line's server gone")
        # Its tries to connect again go nowhere and wait out their time limit (3 s):
        # meanwhile every page is answered at once.
        slowest, until = 0.0, time.monotonic() + 4
        while time.monotonic() < until:
            started = time.monotonic()
            self.assertEqual(request(board, "/")[0], 200)
            slowest = max(slowest, time.monotonic() - started)
            time.sleep(0.1)
        self.assertTrue(relay.held, "the board did not try the line's server again")
        self.assertLess(slowest, 0.5)
        relay.join_again()
        wait_for(lambda: request(board, "/api/line")[0] == 200, 10, "the board to be back on the line's server")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
