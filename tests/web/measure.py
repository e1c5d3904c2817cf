#!/usr/bin/python3
"""chess-web's figures, for doc/hosting.md (a measurement, not a test):

- from opening the page to the first prompt, by the browser's own clock
  (performance.now(), which starts at the navigation);
- from Enter to White's reply drawn in the page (the browser's clock, from the
  Enter key's event to the frame after the reply's row changed), median of
  40 moves, beside the same on a local pseudo-terminal (this process's clock,
  from writing the move to reading the reply);
- the server's memory per visitor (its growth per game, each game one move
  in) and the game's own, and both with 100 visitors at once.

Usage: tests/web/measure.py build/chess
"""

import asyncio
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_tests as t  # noqa: E402

# Black's moves of the game that doc/screen.svg shows, each legal in turn.
MOVES = ["e7e6", "d7d5", "c7c6", "g8f6", "f8d6", "e8g8", "b8d7"]
GAMES = 6  # 42 moves

WATCH = """
    // Records when the prompt first shows and when a row starting with the
    // awaited move number is drawn, and when Enter is pressed.
    window.chessTimes = {prompt: null, enter: null, reply: null, awaited: null};
    const seen = () => {
        const rows = document.querySelector('.xterm-rows');
        if (!rows) return;
        const lines = Array.from(rows.children, r => r.textContent);
        const times = window.chessTimes;
        if (times.prompt === null && lines.some(l => l.startsWith("Black's Move"))) {
            requestAnimationFrame(() => { times.prompt = performance.now(); });
        }
        if (times.awaited !== null && times.reply === null &&
            lines.some(l => l.startsWith(times.awaited)) && lines.some(l => l.startsWith("Black's Move"))) {
            times.reply = -1;
            requestAnimationFrame(() => { times.reply = performance.now(); });
        }
    };
    new MutationObserver(seen).observe(document, {subtree: true, childList: true, characterData: true});
    document.addEventListener('keydown', e => {
        if (e.key === 'Enter') window.chessTimes.enter = performance.now();
    }, true);
"""


def browser_figures(server):
    browser = t.Browser
    browser.setUpClass()
    driver = browser.driver
    try:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        firsts, replies = [], []
        for _ in range(GAMES):
            driver.get(server.url)
            first = t.wait_until(lambda: driver.execute_script("return window.chessTimes.prompt;"),
                                 what="the first prompt")
            firsts.append(first)
            time.sleep(0.3)
            for number, move in enumerate(MOVES, start=2):
                driver.execute_script(
                    "window.chessTimes.awaited = arguments[0]; window.chessTimes.reply = null;", f"{number:2} .")
                driver.switch_to.active_element.send_keys(move + "\n")
                t.wait_until(lambda: (driver.execute_script("return window.chessTimes.reply;") or -1) > 0,
                             what=f"White's answer to {move}")
                enter, reply = driver.execute_script("return [window.chessTimes.enter, window.chessTimes.reply];")
                replies.append(reply - enter)
                time.sleep(0.1)
            driver.get("about:blank")
        return firsts, replies
    finally:
        browser.tearDownClass()


def pty_figures():
    replies, firsts = [], []
    for _ in range(GAMES):
        start = time.perf_counter()
        game = t.LocalGame()
        try:
            t.wait_until(lambda: game.snapshot().ready(1), what="the local prompt")
            firsts.append((time.perf_counter() - start) * 1000)
            time.sleep(0.3)
            for number, move in enumerate(MOVES, start=2):
                start = time.perf_counter()
                game.type(move + "\r")
                while not game.snapshot().ready(number):
                    time.sleep(0.0005)
                replies.append((time.perf_counter() - start) * 1000)
                time.sleep(0.1)
        finally:
            game.close()
    return firsts, replies


def memory_figures(count):
    server = t.Server("--max-games", str(count))
    try:
        time.sleep(0.5)
        before = t.rss_kib(server.pid)

        async def crowd():
            visitors = [t.Visitor(server) for _ in range(count)]
            for visitor in visitors:
                await visitor.connect()
            await asyncio.gather(*(v.read_until(lambda s: s.ready(1), timeout=60) for v in visitors))

            async def play(visitor):  # one move each, so that each game's key writer exists
                await visitor.type("e7e5\r")
                await visitor.read_until(lambda s: s.ready(2), timeout=60)
            await asyncio.gather(*(play(v) for v in visitors))
            await asyncio.sleep(1)
            games = server.games()
            server_kib = t.rss_kib(server.pid)
            private = [t.private_kib(pid) for pid in games]
            rss = [t.rss_kib(pid) for pid in games]
            for visitor in visitors:
                visitor.socket.close()
            return len(games), server_kib, private, rss

        games, after, private, rss = asyncio.run(crowd())
        t.wait_until(lambda: server.games() == [], timeout=30, what="the games to end")
        return before, after, games, private, rss
    finally:
        server.stop()


def main():
    t.GAME = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/chess")
    server = t.Server()
    try:
        firsts, replies = browser_figures(server)
    finally:
        server.stop()
    local_firsts, local_replies = pty_figures()
    print(f"page opened to first prompt (browser clock): median {statistics.median(firsts):.0f} ms "
          f"(min {min(firsts):.0f}, max {max(firsts):.0f}, {len(firsts)} loads)")
    print(f"local pty, start to first prompt: median {statistics.median(local_firsts):.0f} ms")
    print(f"Enter to White's reply drawn in the page: median {statistics.median(replies):.1f} ms "
          f"(min {min(replies):.1f}, max {max(replies):.1f}, {len(replies)} moves)")
    print(f"the same on a local pty: median {statistics.median(local_replies):.1f} ms "
          f"(min {min(local_replies):.1f}, max {max(local_replies):.1f}, {len(local_replies)} moves)")
    for count in (1, 10, 100):
        before, after, games, private, rss = memory_figures(count)
        print(f"{count} visitors: {games} games; server RSS {before} -> {after} KiB "
              f"({(after - before) / count:.0f} KiB a game); each game private "
              f"{statistics.median(private)} KiB, RSS {statistics.median(rss)} KiB (medians)")


if __name__ == "__main__":
    main()
