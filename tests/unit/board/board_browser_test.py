#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""kv3-board against the tests' PostgreSQL server and Debian's Chromium, headless.

Its start-up faults (each with its exit status), then one browser on the line page:
two stations' runs reach their tiles without a reload within a second, a serial of
markup shows as text and runs nothing, demo runs are not counted, a station's runner
makes its tile say testing, idle and, once it has gone, not heard from, and a page that lost
the board or the line's server says so and catches up once it is back. The browser's console stays
clean while the board is up. In the same browser, the records' pages: a unit's runs on
two stations, newest first, reached from its tile and from the search box; a markup
serial on a unit's page; a station's Pareto and control chart with its open signal,
marked on the station's tile; the line page in TV mode.

Usage: board_browser_test.py KV3_BOARD KV3_TEST PG_TEST_SCRIPT PG_TEST_DIR [SCREENSHOTS_FOLDER]
(the folder gets the pages in Chinese: line.png, tv.png, unit.png, station.png)
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import json
import urllib.error
import urllib.parse
import urllib.request
import uuid

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

BOARD, KV3_TEST, PG_SCRIPT, PG_DIR = sys.argv[1:5]
SCREENSHOTS = sys.argv[5] if len(sys.argv) > 5 else None
# Roles belong to the whole cluster: one of this run's own.
VIEWER, VIEWER_PASSWORD = "board_viewer_" + uuid.uuid4().hex[:8], "viewer-secret-1"
# A station that only ever tells the server it is alive: no run of it reaches the server.
# A name no other test's station takes (the screenshots show it).
STATION, STATION_PASSWORD = "bench-5", "station-secret-1"
# Seconds between heartbeats as the board counts them: a station is not heard from after
# three of them.
BOARD_HEARTBEAT_S = 0.4
CHINESE_REASON = "RFID应答用时 742 ms，上限 300 ms"


def server_env():
    env = {}
    with open(os.path.join(PG_DIR, "env")) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            env[key] = value
    return env


PG = server_env()


def psql(database, sql):
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-h", PG["KV3_PG_SOCKET"], "-p", PG["KV3_PG_PORT"],
                    "-U", PG["KV3_PG_ADMIN"], "-d", database, "-c", sql], check=True, capture_output=True)


def literal(text):
    return "'" + text.replace("'", "''") + "'"


def insert_run(database, station, serial, outcome, mode="production", reason=""):
    psql(database, "INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time,"
         " utc_offset_s, duration_ms, outcome, reason) VALUES ('%s', %s, 'op', %s, '1', '%s', 'auto', now(),"
         " 28800, 1500, '%s', %s)" % (uuid.uuid4(), literal(serial), literal(station), mode, outcome,
                                     literal(reason)))


def recorded_run(station, serial, outcome, seconds_ago, steps=(), mode="production", reason=""):
    """The SQL of a run with its steps, each (name, outcome, reason, measurements), each
    measurement (name, value, unit, limit, verdict); it started seconds_ago (the steps and
    measurements keep their run's start, the month they are kept under)."""
    run = str(uuid.uuid4())
    start = "now() - interval '%d seconds'" % seconds_ago
    sql = ["INSERT INTO runs (id, serial, operator, station, version, mode, test, start_time, utc_offset_s,"
           " duration_ms, outcome, reason) VALUES ('%s', %s, 'op', %s, '1', '%s', '%s', %s, 28800, 1500, '%s', %s)"
           % (run, literal(serial), literal(station), mode, steps[0][0] if len(steps) == 1 else "auto", start,
              outcome, literal(reason))]
    for position, (name, step_outcome, step_reason, measurements) in enumerate(steps):
        sql.append("INSERT INTO steps (run_id, run_start, position, name, start_time, duration_ms, outcome, reason)"
                   " VALUES ('%s', %s, %d, '%s', %s, 500, '%s', %s)"
                   % (run, start, position, name, start, step_outcome, literal(step_reason)))
        for index, (reading, value, unit, limit, verdict) in enumerate(measurements):
            number = value if isinstance(value, (int, float)) else "NULL"
            sql.append("INSERT INTO measurements (run_id, run_start, step, position, name, value, number, unit,"
                       " limit_value, verdict) VALUES ('%s', %s, %d, %d, '%s', '%s', %s, '%s', %s, '%s')"
                       % (run, start, position, index, reading, value, number, unit, literal(limit), verdict))
    return "; ".join(sql)


def rfid_step(reply_ms, limit_ms=300):
    failed = reply_ms > limit_ms
    return ("rfid", "fail" if failed else "pass",
            "RFID reply after %d ms, limit %d ms" % (reply_ms, limit_ms) if failed else "",
            [("card", "9A123456", "", "", "unchecked"),
             ("reply", reply_ms, "ms", "at most %d" % limit_ms, "fail" if failed else "pass")])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    """A running kv3-board; its port as it printed it."""

    def __init__(self, uri, env, port=0):
        self.process = subprocess.Popen([BOARD, "--port", str(port), "--server", uri], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not match:
            self.process.kill()
            raise AssertionError("kv3-board did not start: %r %r" % (line, self.process.stderr.read()))
        self.port = int(match.group(1))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.communicate(timeout=30)


class BoardTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.database = "board_" + uuid.uuid4().hex[:12]
        psql("kv3", "CREATE DATABASE " + cls.database)
        admin = "postgresql:///%s?host=%s&port=%s&user=%s" % (cls.database, PG["KV3_PG_SOCKET"], PG["KV3_PG_PORT"],
                                                              PG["KV3_PG_ADMIN"])
        subprocess.run([KV3_TEST, "server-setup", admin], check=True, capture_output=True)
        psql(cls.database, "CREATE ROLE %s LOGIN PASSWORD '%s' IN ROLE kv3_viewers;"
             " INSERT INTO stations (name) VALUES ('st-1'), ('st-2')" % (VIEWER, VIEWER_PASSWORD))
        cls.passfile = os.path.join(cls.folder.name, "pgpass")
        with open(os.open(cls.passfile, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("*:*:*:%s:%s\n" % (VIEWER, VIEWER_PASSWORD))
        cls.env = dict(os.environ, PGPASSFILE=cls.passfile, HOME=cls.folder.name,
                       XDG_CONFIG_HOME=cls.folder.name)
        os.makedirs(os.path.join(cls.folder.name, "kv3-bench"))
        with open(os.path.join(cls.folder.name, "kv3-bench", "kv3-bench.conf"), "w") as f:
            f.write("[board]\nheartbeatInterval=%s\n" % BOARD_HEARTBEAT_S)
        psql(cls.database, "DROP ROLE IF EXISTS \"%s\"; CREATE ROLE \"%s\" LOGIN PASSWORD '%s' IN ROLE kv3_stations"
             % (STATION, STATION, STATION_PASSWORD))
        cls.uri = "postgresql://%s@%s:%s/%s" % (VIEWER, PG["KV3_PG_HOST"], PG["KV3_PG_PORT"], cls.database)
        # One browser for every page.
        options = webdriver.ChromeOptions()
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--lang=zh-CN",
                         "--window-size=1280,800"):
            options.add_argument(argument)
        # The language a browser of the line's PCs asks for (--lang alone leaves headless
        # Chromium asking for English).
        options.add_experimental_option("prefs", {"intl.accept_languages": "zh-CN,zh"})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        psql("kv3", "DROP DATABASE IF EXISTS %s WITH (FORCE)" % cls.database)
        psql("kv3", "DROP ROLE IF EXISTS " + VIEWER)
        psql("kv3", "DROP ROLE IF EXISTS \"%s\"" % STATION)
        cls.folder.cleanup()

    def run_board(self, *arguments, env=None):
        return subprocess.run([BOARD, *arguments], env=env or self.env, capture_output=True, text=True,
                              timeout=60)

    def test_start_up_faults_have_their_exit_status(self):
        wrong = os.path.join(self.folder.name, "wrong-pgpass")
        with open(os.open(wrong, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("*:*:*:%s:not-the-password\n" % VIEWER)
        busy = socket.socket()
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        unreachable = "postgresql://%s@127.0.0.1:%d/%s" % (VIEWER, free_port(), self.database)
        no_interval = os.path.join(self.folder.name, "no-interval.conf")
        with open(no_interval, "w") as f:
            f.write("[board]\nheartbeatInterval=soon\n")
        cases = [
            ("wrong password", ["--server", self.uri], dict(self.env, PGPASSFILE=wrong), 3, "refused the password"),
            ("server unreachable", ["--server", unreachable], None, 3, "no server answers there"),
            ("port in use", ["--server", self.uri, "--port", str(busy.getsockname()[1])], None, 4,
             "cannot serve on 127.0.0.1 port %d" % busy.getsockname()[1]),
            ("no server named", [], None, 2, "no line's server"),
            ("bad port", ["--server", self.uri, "--port", "70000"], None, 2, "no number from 0 to 65535"),
            ("bad address", ["--server", self.uri, "--listen", "line-pc"], None, 2, "is no IP address"),
            ("password in the URI", ["--server", "postgresql://v:pw@127.0.0.1/x"], None, 2, "holds a password"),
            ("no heartbeat interval", ["--server", self.uri, "--settings", no_interval], None, 2,
             'the heartbeat interval "soon" (board/heartbeatInterval) is no number of seconds'),
        ]
        try:
            for name, arguments, env, status, message in cases:
                with self.subTest(name):
                    result = self.run_board(*arguments, env=env)
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertNotIn(VIEWER_PASSWORD, result.stderr)
        finally:
            busy.close()

    def test_line_page_live_in_the_browser(self):
        started = time.monotonic()
        board = Board(self.uri, self.env)
        try:
            self.check_live_page(self.driver, board)
        finally:
            if board.process.poll() is None:
                board.stop()
        print("browser stage: %.1f s" % (time.monotonic() - started))

    def check_live_page(self, driver, board):
        url = "http://127.0.0.1:%d/" % board.port
        wait = WebDriverWait(driver, 10, poll_frequency=0.02)
        driver.get(url)

        def tile(station):
            return driver.find_element(By.CSS_SELECTOR, 'section[data-station="%s"]' % station)

        # Read in one step: a tile is made anew by each run, between two WebDriver calls.
        def text_of(station, part):
            return driver.execute_script(
                "const e = document.querySelector('section[data-station=\"' + arguments[0] + '\"] .' + arguments[1]);"
                " return e ? e.textContent : null", station, part)

        wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, 'section[data-station="st-1"], section[data-station="st-2"]')) == 2)
        self.assertEqual(driver.title, "产线看板")
        self.assertEqual(text_of("st-1", "empty"), "还没有测试")
        # A reload would lose this.
        driver.execute_script("window.kv3SamePage = true")

        def run_reaches_tile(station, serial, outcome, mode="production", reason=""):
            sent = time.monotonic()
            insert_run(self.database, station, serial, outcome, mode, reason)
            wait.until(lambda d: text_of(station, "serial") == serial)
            return time.monotonic() - sent

        delays = [run_reaches_tile("st-1", "KV3-000101", "pass"),
                  run_reaches_tile("st-2", "KV3-000201", "pass"),
                  run_reaches_tile("st-1", "KV3-000102", "fail", reason="RFID reply after 742 ms, limit 300 ms")]
        print("run to tile: " + ", ".join("%.0f ms" % (d * 1000) for d in delays))
        for delay in delays:
            self.assertLess(delay, 1.0)
        self.assertEqual(text_of("st-1", "verdict"), "不合格")
        # The recorded reason as the window shows it in Chinese.
        self.assertEqual(text_of("st-1", "reason"), CHINESE_REASON)
        self.assertIn("fail", tile("st-1").get_attribute("class"))

        # A demo run is no unit: neither shown nor counted.
        insert_run(self.database, "st-2", "DEMO-1", "fail", mode="demo")
        run_reaches_tile("st-2", "KV3-000202", "pass")
        figures = tile("st-2").find_elements(By.CSS_SELECTOR, ".figure .value")
        self.assertEqual([f.text for f in figures], ["2", "100.0 %"])
        self.assertNotIn("DEMO-1", driver.find_element(By.ID, "stations").text)

        markup = "<img src=x onerror=alert(1)>"
        run_reaches_tile("st-2", markup, "fail", reason="<b>bold</b>")
        self.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#stations img, #stations b"), [])
        self.assertEqual(text_of("st-2", "reason"), "<b>bold</b>")
        with self.assertRaises(NoAlertPresentException):
            driver.switch_to.alert.text
        self.assertTrue(driver.execute_script("return window.kv3SamePage === true"))
        self.check_heartbeats(wait, text_of)
        self.assertEqual(driver.get_log("browser"), [])

        # The board goes away: the page says so; a run sent meanwhile is there once it is back.
        port = board.port
        board.stop()
        banner = driver.find_element(By.ID, "connection")
        wait.until(lambda d: banner.is_displayed())
        self.assertEqual(banner.text, "与看板的连接已断开，正在重新连接…")
        insert_run(self.database, "st-1", "KV3-000103", "pass")
        board = Board(self.uri, self.env, port)
        try:
            wait.until(lambda d: text_of("st-1", "serial") == "KV3-000103")
            self.assertFalse(banner.is_displayed())
            self.assertTrue(driver.execute_script("return window.kv3SamePage === true"))
            # While the board was away the browser could only report the refused stream.
            others = [e for e in driver.get_log("browser") if "/events" not in e["message"]]
            self.assertEqual(others, [])
            # The line's server stops and starts: the page says so, and the board opens its
            # session again by itself and brings the page what came meanwhile.
            self.assertEqual(subprocess.run([PG_SCRIPT, "halt", PG_DIR]).returncode, 0)
            wait.until(lambda d: banner.is_displayed())
            self.assertEqual(banner.text, "产线服务器无法连接，正在重新连接…")
            self.assertEqual(subprocess.run([PG_SCRIPT, "resume", PG_DIR]).returncode, 0)
            insert_run(self.database, "st-2", "KV3-000203", "pass")
            wait.until(lambda d: text_of("st-2", "serial") == "KV3-000203")
            self.assertFalse(banner.is_displayed())
            run_reaches_tile("st-1", "KV3-000104", "pass")
            self.assertTrue(driver.execute_script("return window.kv3SamePage === true"))
        finally:
            board.stop()

    def test_record_pages_in_the_browser(self):
        # Stations of their own (st-3, st-4), so that the line page's test holds whichever
        # runs first.
        unit, markup = "KV3-UNIT-7", "<img src=x onerror=alert(1)>"
        # st-3's reply times hold near 100 ms for ten runs, then the unit's takes 742 ms:
        # beyond the control limits (an open signal) and beyond the profile's limit.
        runs = [recorded_run("st-3", "S3-%02d" % i, "pass", 60 - i, [rfid_step(100 + (i % 3) * 2)])
                for i in range(10)]
        runs += [recorded_run("st-3", "S3-ERR", "error", 48, [("card", "error", "no reply", [])]),
                 recorded_run("st-3", unit, "fail", 40, [rfid_step(742)], reason="rfid: RFID reply after 742 ms,"
                              " limit 300 ms"),
                 recorded_run("st-4", unit, "pass", 30, [rfid_step(120)]),
                 recorded_run("st-3", unit, "pass", 20, [rfid_step(95)], mode="demo"),
                 recorded_run("st-4", markup, "pass", 10, [rfid_step(110)])]
        psql(self.database, "; ".join(runs))
        # Their heartbeats as a line shows them, st-3 testing and st-4 idle, heard "now" for
        # the next hour (the server's stamp set aside), so that they stay while the page is
        # looked at.
        psql(self.database, "ALTER TABLE station_heartbeats DISABLE TRIGGER station_heartbeats_heard;"
             " INSERT INTO station_heartbeats VALUES"
             " ('st-3', 'testing', now() - interval '2 minutes', 28800, now() + interval '1 hour'),"
             " ('st-4', 'idle', now() - interval '25 minutes', 28800, now() + interval '1 hour');"
             " ALTER TABLE station_heartbeats ENABLE TRIGGER station_heartbeats_heard")
        board = Board(self.uri, self.env)
        driver = self.driver
        driver.get_log("browser")  # what the line page's test left
        base = "http://127.0.0.1:%d/" % board.port
        wait = WebDriverWait(driver, 10, poll_frequency=0.02)

        def texts(selector):
            return driver.execute_script(
                "return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)", selector)

        try:
            # The line page: st-3's tile says which reading its open signal concerns.
            driver.get(base)
            wait.until(lambda d: texts('section[data-station="st-3"] .warning'))
            self.assertEqual(texts('section[data-station="st-3"] .warning'),
                             ["预警: RFID 应答时间 · 一点超出控制限"])
            self.assertEqual(texts('section[data-station="st-4"] .warning'), [])
            self.assertRegex(texts('section[data-station="st-3"] .state')[0], r"^测试中（\d\d:\d\d 起）$")
            self.assertRegex(texts('section[data-station="st-4"] .state')[0], r"^空闲（\d\d:\d\d 起）$")
            self.screenshot("line.png", whole=True)

            # From the tile's serial to the unit's page: its runs on both stations, newest
            # first, the demo run marked, each step's readings with their limits and verdicts.
            driver.find_element(By.CSS_SELECTOR, 'section[data-station="st-4"] .serial a').click()
            wait.until(lambda d: texts("h2.serial") == [markup])
            driver.get(base)
            search = wait.until(lambda d: d.find_element(By.ID, "serial"))
            search.send_keys(unit + "\n")
            wait.until(lambda d: len(texts("section.run")) == 3)
            self.assertEqual(texts("section.run .station"), ["st-3", "st-4", "st-3"])
            self.assertEqual(texts("section.run .demo-mark"), ["演示"])
            self.assertIn("demo", driver.find_elements(By.CSS_SELECTOR, "section.run")[0].get_attribute("class"))
            self.assertEqual(texts("section.run .verdict"), ["合格", "合格", "不合格"])
            failed = driver.find_elements(By.CSS_SELECTOR, "section.run")[2]
            self.assertEqual([c.text for c in failed.find_elements(By.CSS_SELECTOR, "tr.reading.fail td")],
                             ["", "应答时间", "742 ms", "at most 300", "不合格"])
            self.assertEqual(failed.find_element(By.CSS_SELECTOR, "tr.step td").text, "RFID")
            self.assertEqual(failed.find_element(By.CSS_SELECTOR, "tr.step-reason").text, CHINESE_REASON)
            self.screenshot("unit.png", whole=True)

            # A serial of markup, asked for in the address: text, and nothing runs.
            driver.get(base + "unit?serial=" + urllib.parse.quote(markup, safe=""))
            wait.until(lambda d: texts("h2.serial") == [markup])
            self.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#content img"), [])
            with self.assertRaises(NoAlertPresentException):
                driver.switch_to.alert.text

            # What the address asks for is a value, never SQL; asking for nothing is refused.
            for path, status, runs in [("api/unit?serial=" + urllib.parse.quote("x' OR '1'='1"), 200, 0),
                                       ("api/station?name=" + urllib.parse.quote("st-3' --"), 200, 0),
                                       ("api/unit?serial=" + unit, 200, 3), ("api/unit", 400, None),
                                       ("api/station?name=", 400, None)]:
                with self.subTest(path):
                    try:
                        with urllib.request.urlopen(base + path) as response:
                            answer = (response.status, json.load(response))
                    except urllib.error.HTTPError as refused:
                        answer = (refused.code, json.load(refused))
                    self.assertEqual(answer[0], status)
                    self.assertEqual(len(answer[1]["runs"]) if runs is not None else None, runs)

            # A browser that prefers English reads the records' names and reasons as recorded.
            request = urllib.request.Request(base + "api/unit?serial=" + unit, headers={"Accept-Language": "en"})
            with urllib.request.urlopen(request) as response:
                english = json.load(response)
            failed_step = english["runs"][2]["steps"][0]
            self.assertEqual((english["lang"], english["texts"]["pass"]), ("en", "PASS"))
            self.assertEqual((failed_step["nameShown"], failed_step["measurementsShown"]["reply_ms"]["name"],
                              failed_step["reasonShown"]), ("rfid", "reply_ms", "RFID reply after 742 ms, limit 300 ms"))

            # st-3's page: today's Pareto (one each, so in the order of their steps: the
            # error with no reading, then the reply time)
            # and the reply time's chart with the point that opened the signal.
            driver.get(base + "station?name=st-3")
            wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "svg.pareto rect.bar"))
            bars = driver.find_elements(By.CSS_SELECTOR, "svg.pareto rect.bar")
            self.assertEqual([b.get_attribute("data-failures") for b in bars], ["1", "1"])
            self.assertEqual(texts("svg.pareto text.cause"), ["磁条卡 其他原因", "RFID 应答时间"])
            chart = driver.find_element(By.CSS_SELECTOR, 'section.chart[data-reading="rfid reply_ms"]')
            self.assertEqual(len(chart.find_elements(By.CSS_SELECTOR, "circle.point")), 11)
            self.assertEqual(len(chart.find_elements(By.CSS_SELECTOR, "circle.point.open")), 1)
            self.assertIn(unit, chart.find_element(By.CSS_SELECTOR, ".warning").text)
            self.assertEqual(len(texts("table.runs tr.run")), 13)
            self.assertEqual(texts("table.runs tr.run.demo .serial"), [unit])
            self.screenshot("station.png", whole=True)

            # TV mode on a screen: the tiles fill it, no control and no link, and still live.
            driver.set_window_size(1920, 1080)
            driver.get(base + "tv")
            wait.until(lambda d: texts('section[data-station="st-3"] .warning'))
            self.assertFalse(driver.find_element(By.ID, "search").is_displayed())
            self.assertEqual(driver.find_elements(By.CSS_SELECTOR, "#stations a"), [])
            self.assertEqual(driver.execute_script("return getComputedStyle(document.body).cursor"), "none")
            bottom = driver.execute_script(
                "return Math.max(...[...document.querySelectorAll('section.tile')]"
                ".map((t) => t.getBoundingClientRect().bottom)) / window.innerHeight")
            self.assertGreater(bottom, 0.95)
            # Large type, and each tile's contents within it.
            self.assertEqual(driver.execute_script(
                "return [...document.querySelectorAll('section.tile')].filter((t) =>"
                " t.scrollHeight > t.clientHeight || parseFloat(getComputedStyle(t).fontSize) < 20)"
                ".map((t) => [t.dataset.station, t.scrollHeight, t.clientHeight, getComputedStyle(t).fontSize])"), [])
            psql(self.database, recorded_run("st-4", "KV3-TV-1", "pass", 0, [rfid_step(105)]))
            wait.until(lambda d: texts('section[data-station="st-4"] .serial') == ["KV3-TV-1"])
            self.screenshot("tv.png")
            self.assertEqual(driver.get_log("browser"), [])
        finally:
            driver.set_window_size(1280, 800)
            board.stop()

    def screenshot(self, name, whole=False):
        """The page as it shows now, or all of it (the window made as tall as the page)."""
        if not SCREENSHOTS:
            return
        size = self.driver.get_window_size()
        if whole:
            chrome = self.driver.execute_script("return window.outerHeight - window.innerHeight")
            page = self.driver.execute_script("return document.documentElement.scrollHeight")
            self.driver.set_window_size(size["width"], page + chrome)
        self.driver.save_screenshot(os.path.join(SCREENSHOTS, name))
        self.driver.set_window_size(size["width"], size["height"])

    def station_runner(self, *arguments):
        """kv3-test at the station STATION, sending its heartbeats every 0.1 s."""
        folder = os.path.join(self.folder.name, "station")
        os.makedirs(os.path.join(folder, "kv3-bench"), exist_ok=True)
        passfile = os.path.join(folder, "pgpass")
        with open(os.open(passfile, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write("*:*:*:%s:%s\n" % (STATION, STATION_PASSWORD))
        with open(os.path.join(folder, "kv3-bench", "kv3-bench.conf"), "w") as f:
            f.write("[records]\nstation=%s\nserver=postgresql://%s@%s:%s/%s\ndatabase=%s\nheartbeatInterval=0.1\n"
                    % (STATION, STATION, PG["KV3_PG_HOST"], PG["KV3_PG_PORT"], self.database,
                       os.path.join(folder, "records.sqlite")))
        env = dict(os.environ, PGPASSFILE=passfile, HOME=folder, XDG_CONFIG_HOME=folder)
        return subprocess.Popen([KV3_TEST, *arguments], cwd=folder, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def check_heartbeats(self, wait, text_of):
        # Stations that never said they are alive.
        self.assertEqual(text_of("st-1", "state"), "未联系")
        # A station's runner: testing while its run goes, idle once it has ended, and not
        # heard from once the program has gone. Its demo run never reaches the server,
        # yet its heartbeats give it a tile.
        runner = self.station_runner("--demo", "rfid")
        try:
            wait.until(lambda d: (text_of(STATION, "state") or "").startswith("测试中"))
            self.assertRegex(text_of(STATION, "state"), r"^测试中（\d\d:\d\d 起）$")
            self.assertEqual(text_of(STATION, "empty"), "还没有测试")
            wait.until(lambda d: (text_of(STATION, "state") or "").startswith("空闲"))
            self.assertRegex(text_of(STATION, "state"), r"^空闲（\d\d:\d\d 起）$")
            out, err = runner.communicate(timeout=60)
            self.assertEqual(runner.returncode, 0, out + err)
        finally:
            if runner.poll() is None:
                runner.kill()
        stopped = time.monotonic()
        wait.until(lambda d: (text_of(STATION, "state") or "").startswith("未联系"))
        silent_after = time.monotonic() - stopped
        print("last heartbeat to not heard from: %.1f s" % silent_after)
        self.assertGreater(silent_after, 2 * BOARD_HEARTBEAT_S)
        self.assertRegex(text_of(STATION, "state"), r"^未联系（\d\d:\d\d 起）$")
        # Heard from again (its row written as the station's program would): the tile says
        # so within a second, pushed by the server's notification.
        sent = time.monotonic()
        psql(self.database, "UPDATE station_heartbeats SET state = 'idle' WHERE station = %s" % literal(STATION))
        wait.until(lambda d: (text_of(STATION, "state") or "").startswith("空闲"))
        heard = time.monotonic() - sent
        print("heartbeat to tile: %.0f ms" % (heard * 1000))
        self.assertLess(heard, 1.0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
