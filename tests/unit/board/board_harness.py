# SPDX-License-Identifier: GPL-3.0-or-later
"""What the board's tests share: the tests' PostgreSQL server (scripts/pg-test-server's
env file), a line database of their own with a viewer role, runs put in as a station
would send them, and a running kv3-board."""
import os
import re
import signal
import subprocess
import tempfile
import uuid


def server_env(folder):
    env = {}
    with open(os.path.join(folder, "env")) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            env[key] = value
    return env


def literal(text):
    return "'" + text.replace("'", "''") + "'"


class Line:
    """A fresh line database set up by kv3-test server-setup, with the stations st-1 and
    st-2 and a viewer role of this run's own (roles belong to the whole cluster), whose
    password is in a password file; the environment a board needs to log in with it."""

    def __init__(self, kv3_test, pg_dir):
        self.pg = server_env(pg_dir)
        self.folder = tempfile.TemporaryDirectory()
        self.database = "board_" + uuid.uuid4().hex[:12]
        self.viewer, self.viewer_password = "board_viewer_" + uuid.uuid4().hex[:8], "viewer-secret-1"
        self.psql("kv3", "CREATE DATABASE " + self.database)
        admin = "postgresql:///%s?host=%s&port=%s&user=%s" % (self.database, self.pg["KV3_PG_SOCKET"],
                                                              self.pg["KV3_PG_PORT"], self.pg["KV3_PG_ADMIN"])
        subprocess.run([kv3_test, "server-setup", admin], check=True, capture_output=True)
        self.psql(self.database, "CREATE ROLE %s LOGIN PASSWORD '%s' IN ROLE kv3_viewers;"
                  " INSERT INTO stations (name) VALUES ('st-1'), ('st-2')" % (self.viewer, self.viewer_password))
        self.passfile = self.path("pgpass")
        self.write_private(self.passfile, "*:*:*:%s:%s\n" % (self.viewer, self.viewer_password))
        self.env = dict(os.environ, PGPASSFILE=self.passfile, HOME=self.folder.name,
                        XDG_CONFIG_HOME=self.folder.name)
        self.uri = self.uri_at(self.pg["KV3_PG_HOST"], self.pg["KV3_PG_PORT"])

    def uri_at(self, host, port):
        return "postgresql://%s@%s:%s/%s" % (self.viewer, host, port, self.database)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    @staticmethod
    def write_private(path, text):
        with open(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
            f.write(text)

    def psql(self, database, sql):
        return subprocess.run(["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", self.pg["KV3_PG_SOCKET"],
                               "-p", self.pg["KV3_PG_PORT"], "-U", self.pg["KV3_PG_ADMIN"], "-d", database, "-c", sql],
                              check=True, capture_output=True, text=True).stdout.strip()

    def insert_run(self, station, serial, outcome, mode="production", reason=""):
        self.psql(self.database, "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
                  " utc_offset_s, duration_ms, outcome, reason) VALUES ('%s', %s, 'op', %s, '1', '%s', 'auto', now(),"
                  " 28800, 1500, '%s', %s)" % (uuid.uuid4(), literal(serial), literal(station), mode, outcome,
                                              literal(reason)))

    def close(self):
        self.psql("kv3", "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.database)
        self.psql("kv3", "DROP ROLE IF EXISTS " + self.viewer)
        self.folder.cleanup()


class Board:
    """A running kv3-board (any free port unless one is given); its scheme and port as it
    printed them. Its standard error is kept in a file, read by errors()."""

    def __init__(self, program, line, *arguments, uri=None, port=0):
        self.errors_file = tempfile.TemporaryFile(mode="w+")
        self.process = subprocess.Popen([program, "--port", str(port), "--server", uri or line.uri, *arguments],
                                        env=line.env, stdout=subprocess.PIPE, stderr=self.errors_file, text=True)
        printed = self.process.stdout.readline()
        match = re.search(r"(https?)://[^:]+:(\d+)/", printed)
        if not match:
            self.process.kill()
            self.process.wait()
            raise AssertionError("kv3-board did not start: %r %r" % (printed, self.errors()))
        self.scheme, self.port = match.group(1), int(match.group(2))

    def url(self, path="/"):
        return "%s://127.0.0.1:%d%s" % (self.scheme, self.port, path)

    def errors(self):
        if self.errors_file.closed:
            return self.stopped_errors
        self.errors_file.seek(0)
        return self.errors_file.read()

    def stop(self):
        """SIGTERM; its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        self.process.communicate(timeout=30)
        if not self.errors_file.closed:
            self.stopped_errors = self.errors()
            self.errors_file.close()
        return self.process.returncode
