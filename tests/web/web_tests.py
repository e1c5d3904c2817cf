#!/usr/bin/python3
"""The game served to browsers by chess-web, tested for real.

Each test starts web/chess-web on 127.0.0.1 and a free port (--listen
127.0.0.1:0), serving the built game, and stops it with SIGTERM, which must
end it with status 0 and leave no game running. The suite `Browser` drives
Debian's headless Chromium with Selenium and chromium-driver: a game played
through the page equals, screen for screen, the same game on a local
pseudo-terminal; every key of the line editor reaches the game; Ctrl-D and a
result line end the page's game; two windows get two games; a closed or left
tab ends its game; --max-games turns the next visitor away with a page that
says so. The suite `Server` needs no browser: websocket clients check the
origin rule, the sandbox of the games, fifty visitors at once, a client that
stops reading or vanishes, and the server's own errors.

Run as `web_tests.py GAME Browser` or `web_tests.py GAME Server`; exit status
77 (ctest's skip) with the reason when what a suite needs is not installed.
"""

import asyncio
import base64
import codecs
import ctypes
import fcntl
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(os.path.dirname(os.path.dirname(HERE)), "web", "chess-web")
GAME = None  # the built game, from the command line
PROMPT = "Black's Move (coordinate notation)?"
ROWS, COLUMNS = 25, 80

try:
    import pyte
except ImportError:
    pyte = None


def wait_until(predicate, timeout=15.0, what="the condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.03)


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(entry))
    return found


def games_of(server_pid):
    """The live games a server runs: its children that are the game."""
    games = []
    for pid in children(server_pid):
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(GAME):
                games.append(pid)
        except OSError:
            pass
    return games


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return line.split(":", 1)[1].strip()
    return None


def rss_kib(pid):
    return int(status_field(pid, "VmRSS").split()[0])


def private_kib(pid):
    """Private memory (Private_Clean + Private_Dirty) of a process, in KiB."""
    total = 0
    with open(f"/proc/{pid}/smaps_rollup") as smaps:
        for line in smaps:
            if line.startswith(("Private_Clean:", "Private_Dirty:")):
                total += int(line.split()[1])
    return total


class Server:
    """chess-web on 127.0.0.1 and a free port, for one test."""

    def __init__(self, *options):
        self.process = subprocess.Popen([SERVER, "--game", GAME, "--listen", "127.0.0.1:0", *options],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        line = self.process.stderr.readline()
        match = re.search(r"at http://127\.0\.0\.1:(\d+)/$", line.strip())
        if not match:
            self.process.kill()
            raise AssertionError(f"chess-web did not start: {line}{self.process.stderr.read()}")
        self.port = int(match.group(1))
        self.url = f"http://127.0.0.1:{self.port}/"
        self.errors = []
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        for line in self.process.stderr:
            self.errors.append(line)

    @property
    def pid(self):
        return self.process.pid

    def games(self):
        return games_of(self.pid)

    def stop(self):
        """SIGTERM: the server ends with status 0, and every game with it."""
        games = self.games()
        self.process.send_signal(signal.SIGTERM)
        try:
            status = self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise AssertionError("chess-web did not end within 10 s of SIGTERM")
        left = games_of(os.getpid()) + [pid for pid in games if os.path.exists(f"/proc/{pid}") and status_field(pid, "State")[0] != "Z"]
        if status != 0 or left:
            raise AssertionError(f"after SIGTERM: status {status}, games left {left}; stderr: {''.join(self.errors)}")


class Snapshot:
    """A screen: its rows of text, each cell's colours and boldness, the cursor."""

    def __init__(self, rows, cells, cursor):
        self.rows, self.cells, self.cursor = rows, cells, cursor

    def __eq__(self, other):
        return (self.rows, self.cells, self.cursor) == (other.rows, other.cells, other.cursor)

    def differences(self, other):
        """Where two screens differ, in words."""
        found = []
        for y in range(ROWS):
            if self.rows[y] != other.rows[y]:
                found.append(f"row {y}: '{self.rows[y].rstrip()}' against '{other.rows[y].rstrip()}'")
            elif self.cells and other.cells and self.cells[y] != other.cells[y]:
                x = next(x for x in range(COLUMNS) if self.cells[y][x] != other.cells[y][x])
                found.append(f"row {y} column {x}: colours {self.cells[y][x]} against {other.cells[y][x]}")
        if self.cursor != other.cursor:
            found.append(f"the cursor at {self.cursor} against {other.cursor}")
        return "; ".join(found) or "none"

    def text(self):
        return "\n".join(f"{y:2} |{row}|" for y, row in enumerate(self.rows))

    def ready(self, move_number):
        """Black's prompt after White's move of move_number, as the game shows it."""
        return any(row.startswith(f"{move_number:2} .") for row in self.rows) and \
            any(row.startswith(PROMPT) for row in self.rows)

    def shows(self, text):
        return any(text in row for row in self.rows)


ANSI = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def pyte_colour(name):
    if name == "default":
        return "default"
    if name in ANSI:
        return ANSI.index(name)
    if name.startswith("bright") and name[6:] in ANSI:
        return 8 + ANSI.index(name[6:])
    return name.lower()


def bright_screen():
    """A pyte screen that takes the bright colours (SGR 90 to 97, 100 to 107)
    as colours 8 to 15, as xterm.js and other terminals do; pyte itself makes
    them the plain colour in bold, and keeps the bold after the next colour."""

    class Screen(pyte.Screen):
        def select_graphic_rendition(self, *attrs, **kwargs):
            attrs = list(attrs) or [0]
            while attrs:
                attr = attrs.pop(0)
                if 90 <= attr <= 97:
                    self.cursor.attrs = self.cursor.attrs._replace(fg="bright" + pyte.graphics.FG_ANSI[attr - 60])
                elif 100 <= attr <= 107:
                    self.cursor.attrs = self.cursor.attrs._replace(bg="bright" + pyte.graphics.BG_ANSI[attr - 60])
                elif attr in (38, 48) and attrs:
                    count = {5: 2, 2: 4}.get(attrs[0], 1)
                    super().select_graphic_rendition(attr, *attrs[:count])
                    del attrs[:count]
                else:
                    super().select_graphic_rendition(attr)

    return Screen(COLUMNS, ROWS)


class VtModel:
    """A VT screen (pyte) fed by bytes, for games read outside a browser."""

    def __init__(self):
        self.screen = bright_screen()
        self.stream = pyte.Stream(self.screen)
        self.lock = threading.Lock()

    def feed(self, text):
        with self.lock:
            self.stream.feed(text)

    def snapshot(self):
        with self.lock:
            buffer = self.screen.buffer
            rows = ["".join(buffer[y][x].data for x in range(COLUMNS)) for y in range(ROWS)]
            cells = [[(pyte_colour(buffer[y][x].fg), pyte_colour(buffer[y][x].bg), bool(buffer[y][x].bold))
                      for x in range(COLUMNS)] for y in range(ROWS)]
            return Snapshot(rows, cells, (self.screen.cursor.x, self.screen.cursor.y))


class LocalGame:
    """The game on a local pseudo-terminal of 80x25, its controlling terminal."""

    def __init__(self):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        env = dict(os.environ, TERM="xterm-256color", COLUMNS=str(COLUMNS), LINES=str(ROWS))
        self.process = subprocess.Popen([GAME], stdin=slave, stdout=slave, stderr=slave, env=env,
                                        start_new_session=True, preexec_fn=controlling_terminal)
        os.close(slave)
        self.master = master
        self.vt = VtModel()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        while True:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.vt.feed(decoder.decode(data))

    def type(self, text):
        os.write(self.master, text.encode())

    def snapshot(self):
        return self.vt.snapshot()

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.reader.join(timeout=5)
        os.close(self.master)


def settled(read, predicate, what):
    """The screen once predicate holds and nothing has changed for 0.3 s."""
    snapshot = wait_until(lambda: (lambda s: s if predicate(s) else None)(read()), what=what)
    while True:
        time.sleep(0.3)
        again = read()
        if again == snapshot:
            return snapshot
        snapshot = again


def local_screens(moves):
    """The screens of a local game at each of Black's prompts: the first, then
    one after White's answer to each move."""
    game = LocalGame()
    try:
        screens = [settled(game.snapshot, lambda s: s.ready(1), "the local game's first prompt")]
        for number, move in enumerate(moves, start=2):
            game.type(move + "\r")
            screens.append(settled(game.snapshot, lambda s, n=number: s.ready(n) or s.shows("CHECK MATE"),
                                   f"the local game's prompt after {move}"))
        return screens
    finally:
        game.close()


# ---------------------------------------------------------------------------
# Websocket clients (Tornado's, which terminado is built on).

def tornado_client():
    from tornado.httpclient import HTTPRequest
    from tornado.websocket import websocket_connect
    return HTTPRequest, websocket_connect


class Visitor:
    """A websocket client that plays one game, with its own screen model."""

    def __init__(self, server, origin="same"):
        self.server = server
        self.origin = server.url.rstrip("/") if origin == "same" else origin
        self.vt = VtModel()
        self.socket = None
        self.closed = None

    async def connect(self):
        HTTPRequest, websocket_connect = tornado_client()
        headers = {"Origin": self.origin} if self.origin else {}
        self.socket = await websocket_connect(HTTPRequest(f"ws://127.0.0.1:{self.server.port}/game", headers=headers))

    async def read_until(self, predicate, timeout=20.0):
        deadline = time.monotonic() + timeout
        while not predicate(self.vt.snapshot()):
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("timed out; the screen:\n" + self.vt.snapshot().text())
            message = await asyncio.wait_for(self.socket.read_message(), left)
            if message is None:
                self.closed = (self.socket.close_code, self.socket.close_reason)
                if predicate(self.vt.snapshot()):
                    return
                raise AssertionError(f"closed {self.closed}; the screen:\n" + self.vt.snapshot().text())
            kind, text = json.loads(message)
            if kind == "stdout":
                self.vt.feed(text)

    async def type(self, text):
        await self.socket.write_message(json.dumps(["stdin", text]))


def run(coroutine):
    return asyncio.run(coroutine)


class Scratch(unittest.TestCase):
    def start(self, *options):
        server = Server(*options)
        self.addCleanup(server.stop)
        return server


# ---------------------------------------------------------------------------

class Server_(Scratch):
    """chess-web with websocket clients: no browser."""

    def test_foreign_or_missing_origin_is_refused_and_starts_no_game(self):
        from tornado.httpclient import HTTPClientError
        server = self.start()
        for origin in ("http://evil.example", f"http://127.0.0.1:{server.port + 1}", None):
            with self.subTest(origin=origin):
                with self.assertRaises(HTTPClientError) as refused:
                    run(Visitor(server, origin).connect())
                self.assertEqual(refused.exception.code, 403)
                self.assertEqual(server.games(), [])

    def test_games_run_in_their_sandbox_on_80x25(self):
        server = self.start()

        async def play():
            visitor = Visitor(server)
            await visitor.connect()
            await visitor.read_until(lambda s: s.ready(1))
            (game,) = server.games()
            # The sandbox the game enters on a terminal of its own, and no other.
            local = LocalGame()
            try:
                wait_until(lambda: local.snapshot().ready(1), what="the local game's prompt")
                on_a_terminal = [status_field(local.process.pid, field) for field in ("NoNewPrivs", "Seccomp")]
            finally:
                local.close()
            self.assertEqual([status_field(game, field) for field in ("NoNewPrivs", "Seccomp")], on_a_terminal)
            with open(GAME, "rb") as binary:
                # Builds with AddressSanitizer or LeakSanitizer play without it.
                sanitized = re.search(rb"__(asan|lsan)_init", binary.read()) is not None
            if not sanitized:
                self.assertEqual(on_a_terminal, ["1", "2"])
            # The game's own terminal is 80x25, whatever size a client asks for.
            await visitor.socket.write_message(json.dumps(["set_size", 10, 40, 10, 40]))
            await visitor.type("\x0c")  # Ctrl-L draws the screen again
            await asyncio.sleep(0.3)
            fd = os.open(f"/proc/{game}/fd/0", os.O_RDONLY | os.O_NOCTTY)
            try:
                rows, columns = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8)))[:2]
            finally:
                os.close(fd)
            self.assertEqual((rows, columns), (ROWS, COLUMNS))
            visitor.socket.close()
        run(play())

    def test_fifty_visitors_at_once_each_get_their_own_game(self):
        first_moves = ["e7e5", "d7d5", "c7c5", "g8f6", "b8c6", "e7e6", "d7d6", "g7g6", "a7a6", "h7h6"]
        expected = {move: local_screens([move])[-1] for move in first_moves}
        server = self.start("--max-games", "60")
        visitors = [Visitor(server) for _ in range(50)]

        async def play(index, visitor):
            move = first_moves[index % len(first_moves)]
            await visitor.connect()
            await visitor.read_until(lambda s: s.ready(1))
            await visitor.type(move + "\r")
            await visitor.read_until(lambda s: s.ready(2))
            await asyncio.sleep(0.3)
            await visitor.read_until(lambda s: s == expected[move] or None, timeout=5)
            return move

        async def all_of_them():
            moves = await asyncio.gather(*(play(i, v) for i, v in enumerate(visitors)))
            self.assertEqual(len(set(server.games())), 50)
            for visitor in visitors:
                visitor.socket.close()
            return moves

        moves = run(all_of_them())
        self.assertEqual(len(moves), 50)
        wait_until(lambda: server.games() == [], timeout=10, what="the fifty games to end")

    def test_more_visitors_than_max_games_are_told_so_and_start_nothing(self):
        server = self.start("--max-games", "2")

        async def crowd():
            first, second, third = Visitor(server), Visitor(server), Visitor(server)
            for visitor in (first, second):
                await visitor.connect()
                await visitor.read_until(lambda s: s.ready(1))
            await third.connect()
            self.assertIsNone(await third.socket.read_message())
            self.assertEqual((third.socket.close_code, third.socket.close_reason), (4000, "all 2 games are in use"))
            self.assertEqual(len(server.games()), 2)
            # The page itself says so too, with status 503.
            from tornado.httpclient import AsyncHTTPClient
            page = await AsyncHTTPClient().fetch(server.url, raise_error=False)
            self.assertEqual(page.code, 503)
            self.assertIn(b"all 2 games are in use", page.body)
            # A game that ends makes room for the next visitor.
            await first.type("\x04")
            await first.read_until(lambda s: False if first.closed is None else True)
            wait_until(lambda: len(server.games()) == 1, what="the first game to end")
            fourth = Visitor(server)
            await fourth.connect()
            await fourth.read_until(lambda s: s.ready(1))
            second.socket.close()
            fourth.socket.close()
        run(crowd())

    def test_a_client_that_stops_reading_makes_its_game_wait(self):
        # A websocket client by hand, which reads nothing after the handshake
        # and keeps its receive buffer small.
        server = self.start()
        client = socket.socket()
        self.addCleanup(client.close)
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        client.connect(("127.0.0.1", server.port))
        key = base64.b64encode(os.urandom(16)).decode()
        client.sendall((f"GET /game HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\n"
                        f"Origin: http://127.0.0.1:{server.port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        (game,) = wait_until(server.games, what="the game to start")

        def frame(text):
            data, mask = text.encode(), os.urandom(4)
            length = bytes([0x80 | len(data)]) if len(data) < 126 else bytes([0x80 | 126]) + struct.pack("!H", len(data))
            return b"\x81" + length + mask + bytes(byte ^ mask[i % 4] for i, byte in enumerate(data))

        # Each Ctrl-L makes the game draw its whole screen again (about 3 kB).
        # The server's memory stays as it was, whatever the client leaves
        # unread: the output waits in the socket and then in the game's
        # terminal, and a client that answers no ping is dropped within
        # seconds, its game ended with it.
        before = rss_kib(server.pid)
        start = time.monotonic()
        try:
            while time.monotonic() - start < 30 and server.games():
                client.sendall(frame(json.dumps(["stdin", "\x0c" * 100])))
                time.sleep(0.02)
        except OSError:
            pass  # the server has closed the connection
        grown = rss_kib(server.pid) - before
        self.assertLess(grown, 16 * 1024, f"the server grew by {grown} KiB")
        wait_until(lambda: server.games() == [], timeout=10, what="the stalled client's game to end")
        self.assertLess(time.monotonic() - start, 15, "the stalled client was kept too long")

    def test_a_vanished_client_ends_its_game_within_seconds(self):
        server = self.start()
        client = subprocess.Popen([sys.executable, "-c", f"""
import asyncio, json
from tornado.httpclient import HTTPRequest
from tornado.websocket import websocket_connect
async def main():
    ws = await websocket_connect(HTTPRequest("ws://127.0.0.1:{server.port}/game",
                                             headers={{"Origin": "http://127.0.0.1:{server.port}"}}))
    print("connected", flush=True)
    while await ws.read_message() is not None:
        pass
asyncio.run(main())
"""], stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(client.stdout.readline().strip(), "connected")
            (game,) = wait_until(server.games, what="the game to start")
            # Stopped, the client answers no ping, as a lost connection does not.
            client.send_signal(signal.SIGSTOP)
            start = time.monotonic()
            wait_until(lambda: not os.path.exists(f"/proc/{game}") or status_field(game, "State")[0] == "Z",
                       timeout=20, what="the vanished client's game to end")
            self.assertLess(time.monotonic() - start, 10)
        finally:
            client.kill()
            client.wait()

    def test_sigterm_ends_every_game_and_the_server_with_status_0(self):
        server = Server()

        async def two():
            for _ in range(2):
                visitor = Visitor(server)
                await visitor.connect()
                await visitor.read_until(lambda s: s.ready(1))
            self.assertEqual(len(server.games()), 2)
            server.stop()  # checks the status and that no game is left
        run(two())

    def test_errors_give_one_line_and_a_failing_status(self):
        busy = socket.socket()
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        self.addCleanup(busy.close)
        port = busy.getsockname()[1]
        fake = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, fake)
        with open(os.path.join(fake, "terminado.py"), "w") as module:
            module.write("raise ImportError('No module named terminado')\n")
        cases = [
            ("port in use", ["--listen", f"127.0.0.1:{port}"], {}, "cannot listen on 127.0.0.1:%d" % port),
            ("bad --listen", ["--listen", "8080"], {}, "--listen takes HOST:PORT"),
            ("bad port", ["--listen", "127.0.0.1:99999"], {}, "--listen takes HOST:PORT"),
            ("unknown host", ["--listen", "no-such-host.invalid:8080"], {}, "cannot listen on"),
            ("bad --max-games", ["--max-games", "0"], {}, "--max-games takes a number"),
            ("no game", ["--game", "/nonexistent/chess"], {}, "no game to run at /nonexistent/chess"),
            ("missing dependency", [], {"PYTHONPATH": fake}, "needs Python's terminado"),
        ]
        for name, options, env, message in cases:
            with self.subTest(name):
                arguments = ["--game", GAME, *options] if "--game" not in options else options
                done = subprocess.run([SERVER, *arguments], env=dict(os.environ, **env), capture_output=True,
                                      text=True, timeout=20, stdin=subprocess.DEVNULL)
                self.assertNotEqual(done.returncode, 0)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertTrue(lines[0].startswith("chess-web: "), lines[0])
                self.assertIn(message, lines[0])

    def test_only_the_address_asked_is_bound(self):
        server = self.start()
        listening = set()
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            with open(table) as lines:
                for line in list(lines)[1:]:
                    fields = line.split()
                    if fields[3] == "0A" and int(fields[1].split(":")[1], 16) == server.port:
                        listening.add(fields[1].split(":")[0])
        self.assertEqual(listening, {"0100007F"})  # 127.0.0.1


# ---------------------------------------------------------------------------

class Browser(Scratch):
    """chess-web in Debian's headless Chromium."""

    @classmethod
    def setUpClass(cls):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        cls.profile = tempfile.mkdtemp(prefix="chess-web-chromium.")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     f"--user-data-dir={cls.profile}", "--window-size=1100,800"):
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses to start as root without it
        cls.driver = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")), options=options)
        cls.driver.set_script_timeout(20)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        # Each test starts from one window on a blank page.
        driver = self.driver
        for handle in driver.window_handles[1:]:
            driver.switch_to.window(handle)
            driver.close()
        driver.switch_to.window(driver.window_handles[0])
        driver.get("about:blank")

    SCREEN = """
        const term = window.chessTerminal;
        if (!term) return null;
        const buffer = term.buffer.active, cell = buffer.getNullCell();
        const colour = (palette, rgb, value, isDefault) =>
            isDefault ? "default" : palette ? value : "#" + value.toString(16).padStart(6, "0");
        const rows = [], cells = [];
        for (let y = 0; y < term.rows; y++) {
            const line = buffer.getLine(buffer.viewportY + y);
            rows.push(line.translateToString(false));
            const row = [];
            for (let x = 0; x < term.cols; x++) {
                line.getCell(x, cell);
                row.push([colour(cell.isFgPalette(), cell.isFgRGB(), cell.getFgColor(), cell.isFgDefault()),
                          colour(cell.isBgPalette(), cell.isBgRGB(), cell.getBgColor(), cell.isBgDefault()),
                          cell.isBold() !== 0]);
            }
            cells.push(row);
        }
        return [rows, cells, [buffer.cursorX, buffer.cursorY]];
    """

    def screen(self):
        got = self.driver.execute_script(self.SCREEN)
        if got is None:
            return Snapshot([""] * ROWS, [], None)
        rows, cells, cursor = got
        return Snapshot(rows, [[tuple(c) for c in row] for row in cells], tuple(cursor))

    def page_status(self):
        return self.driver.execute_script(
            "const s = document.getElementById('status'); return s && !s.hidden ? s.textContent : null;")

    def type(self, *keys):
        self.driver.switch_to.active_element.send_keys(*keys)

    def wait_screen(self, predicate, what):
        return settled(self.screen, predicate, what)

    def test_a_game_in_the_page_equals_the_same_game_on_a_local_pty(self):
        moves = ["e7e6", "d7d5", "c7c6", "g8f6", "f8d6", "e8g8", "b8d7"]
        expected = local_screens(moves)
        server = self.start()
        self.driver.get(server.url)
        # The game shows at once, with the keyboard in it.
        first = self.wait_screen(lambda s: s.ready(1), "the first prompt")
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("class"), "xterm-helper-textarea")
        self.assertEqual(first, expected[0], "the first screen differs: " + first.differences(expected[0]))
        for number, move in enumerate(moves, start=2):
            self.type(move + "\n")
            shown = self.wait_screen(lambda s, n=number: s.ready(n), f"White's answer to {move}")
            self.assertEqual(shown, expected[number - 1],
                             f"after {move}, the page differs from the pty: {shown.differences(expected[number - 1])}\n"
                             + shown.text())
        # The board's black is black, and the 16 colours are the text console's.
        theme = self.driver.execute_script("return window.chessTerminal.options.theme;")
        self.assertEqual((theme["background"], theme["black"], theme["green"], theme["brightCyan"]),
                         ("#000000", "#000000", "#00aa00", "#55ffff"))
        background = self.driver.execute_script(
            "return getComputedStyle(document.querySelector('.xterm-viewport')).backgroundColor;")
        self.assertEqual(background, "rgb(0, 0, 0)")

    def test_every_key_of_the_line_editor_and_ctrl_d_ending_the_game(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        server = self.start()
        self.driver.get(server.url)
        self.wait_screen(lambda s: s.ready(1), "the first prompt")
        (game,) = server.games()
        prompt_row = lambda s: next(row for row in s.rows if row.startswith(PROMPT))[len(PROMPT):].strip()

        def line_is(text):
            return self.wait_screen(lambda s: prompt_row(s) == text, f"the line '{text}'")

        def ctrl(key):
            ActionChains(self.driver).key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL).perform()

        self.type("zz9")
        line_is("zz9")
        ctrl("u")                                   # Ctrl-U: the line erased
        line_is("")
        self.type("7e5x", Keys.BACKSPACE)           # Backspace
        line_is("7e5")
        self.type(Keys.HOME, "e")                   # Home
        line_is("e7e5")
        self.type(Keys.END, Keys.LEFT, Keys.LEFT, "q", Keys.RIGHT, Keys.END, "w")   # End, Left, Right
        line_is("e7qe5w")
        self.type(Keys.HOME, Keys.RIGHT, Keys.RIGHT, Keys.DELETE)          # Delete
        line_is("e7e5w")
        self.type(Keys.END, Keys.BACKSPACE, Keys.ENTER)   # Enter
        screen = self.wait_screen(lambda s: s.ready(2), "White's answer to e7e5")
        self.assertTrue(screen.shows(" 2 .F3E5"), screen.text())
        self.type(Keys.UP)                           # Up: the line typed before
        line_is("e7e5")
        ctrl("u")
        line_is("")
        ctrl("d")                                    # Ctrl-D on an empty line: the game ends
        wait_until(lambda: not os.path.exists(f"/proc/{game}") or status_field(game, "State")[0] == "Z",
                   what="the game to end after Ctrl-D")
        wait_until(lambda: (self.page_status() or "").startswith("The game is over."), what="the page to say so")
        # Nothing starts a game again but the button (or a reload).
        time.sleep(1)
        self.assertEqual(server.games(), [])
        self.driver.find_element("id", "again").click()
        self.wait_screen(lambda s: s.ready(1), "the new game's first prompt")
        self.assertEqual(len(server.games()), 1)

    def test_a_result_line_ends_the_game_and_the_page_says_so(self):
        server = self.start()
        self.driver.get(server.url)
        self.wait_screen(lambda s: s.ready(1), "the first prompt")
        for number, move in enumerate(["f7f6", "g7g5"], start=2):
            self.type(move + "\n")
            self.wait_screen(lambda s, n=number: s.ready(n), f"White's answer to {move}")
        self.type("h7h6\n")
        screen = self.wait_screen(lambda s: s.shows("1 - 0. CHECK MATE. WHITE WINS."), "White's mate")
        wait_until(lambda: (self.page_status() or "").startswith("The game is over."), what="the page to say so")
        wait_until(lambda: server.games() == [], what="the game to end")
        # The result line stays on the page's screen.
        self.assertTrue(self.screen().shows("CHECK MATE. WHITE WINS."), screen.text())

    def test_two_windows_get_two_games(self):
        server = self.start()
        driver = self.driver
        driver.get(server.url)
        self.wait_screen(lambda s: s.ready(1), "the first window's prompt")
        first = driver.current_window_handle
        driver.switch_to.new_window("window")
        driver.get(server.url)
        self.wait_screen(lambda s: s.ready(1), "the second window's prompt")
        self.assertEqual(len(server.games()), 2)
        self.type("d7d5\n")
        self.wait_screen(lambda s: s.ready(2), "the second window's answer")
        driver.switch_to.window(first)
        # The first window's game is still at its first prompt.
        screen = self.wait_screen(lambda s: s.ready(1), "the first window's prompt")
        self.assertFalse(screen.ready(2), screen.text())

    def test_a_closed_or_left_tab_ends_its_game(self):
        server = self.start()
        driver = self.driver
        home = driver.current_window_handle
        for leave in ("close", "navigate"):
            with self.subTest(leave):
                driver.switch_to.new_window("tab")
                driver.get(server.url)
                self.wait_screen(lambda s: s.ready(1), "the prompt")
                (game,) = server.games()
                start = time.monotonic()
                if leave == "close":
                    driver.close()
                    driver.switch_to.window(home)
                else:
                    # A page of the same site: the one left may be kept in the
                    # browser's back-forward cache.
                    driver.get(server.url + "xterm/xterm.css")
                wait_until(lambda: not os.path.exists(f"/proc/{game}") or status_field(game, "State")[0] == "Z",
                           timeout=10, what="the left tab's game to end")
                self.assertLess(time.monotonic() - start, 5)

    def test_max_games_turns_the_next_visitor_away(self):
        server = self.start("--max-games", "1")
        driver = self.driver
        driver.get(server.url)
        self.wait_screen(lambda s: s.ready(1), "the first visitor's prompt")
        driver.switch_to.new_window("window")
        driver.get(server.url)
        wait_until(lambda: "all 1 games are in use" in driver.find_element("tag name", "body").text,
                   what="the second visitor to be told")
        self.assertEqual(len(server.games()), 1)


def main():
    global GAME
    if len(sys.argv) < 3 or sys.argv[2] not in ("Browser", "Server"):
        sys.exit("usage: web_tests.py GAME Browser|Server [unittest options]")
    GAME = os.path.abspath(sys.argv[1])
    suite = sys.argv[2]
    missing = []
    for module, package in (("tornado", "python3-tornado"), ("terminado", "python3-terminado"),
                            ("pyte", "python3-pyte")):
        try:
            __import__(module)
        except ImportError:
            missing.append(package)
    if suite == "Browser":
        try:
            import selenium  # noqa: F401
        except ImportError:
            missing.append("python3-selenium")
        for program, package in (("chromium", "chromium"), ("chromedriver", "chromium-driver")):
            if not shutil.which(program):
                missing.append(package)
    if missing:
        print(f"SKIPPED: the {suite} tests need Debian's {', '.join(missing)}, which are not installed")
        sys.exit(SKIP)
    # Games the server leaves behind come to this process and are seen.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    tests = unittest.TestLoader().loadTestsFromTestCase(Server_ if suite == "Server" else Browser)
    result = unittest.TextTestRunner(verbosity=2).run(tests)
    sys.exit(0 if result.wasSuccessful() and result.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
