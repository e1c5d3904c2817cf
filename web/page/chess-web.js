// The page's side of chess-web: an 80x25 xterm.js terminal joined to the
// server's websocket. The server sends ["stdout", text] for the game's output
// and ["disconnect", 1] when the game has ended; the page sends
// ["stdin", text] for the keys. A game is never started again by itself: a
// new one comes only with a reload or the "New game" button.
(function () {
  "use strict";

  // The text-mode console's 16 colours, which the game's colour numbers
  // name, on a black background (xterm.js's own palette would draw the
  // game's black as dark grey).
  const theme = {
    background: "#000000", foreground: "#aaaaaa", cursor: "#aaaaaa", cursorAccent: "#000000",
    black: "#000000", red: "#aa0000", green: "#00aa00", yellow: "#aa5500",
    blue: "#0000aa", magenta: "#aa00aa", cyan: "#00aaaa", white: "#aaaaaa",
    brightBlack: "#555555", brightRed: "#ff5555", brightGreen: "#55ff55", brightYellow: "#ffff55",
    brightBlue: "#5555ff", brightMagenta: "#ff55ff", brightCyan: "#55ffff", brightWhite: "#ffffff",
  };
  const term = new Terminal({ cols: 80, rows: 25, theme: theme, scrollback: 0, allowProposedApi: true });
  // For whoever wants to look at the screen (the browser tests do).
  window.chessTerminal = term;
  term.open(document.getElementById("game"));
  term.focus();

  const status = document.getElementById("status");
  const message = document.getElementById("message");
  document.getElementById("again").addEventListener("click", function () { location.reload(); });
  let over = false;
  function gameOver(text) {
    if (over) return;
    over = true;
    message.textContent = text;
    status.hidden = false;
    term.options.disableStdin = true;
    document.getElementById("again").focus();
  }

  const url = new URL("game", location.href);
  url.protocol = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(url);
  let ended = false;
  socket.onmessage = function (event) {
    const [kind, text] = JSON.parse(event.data);
    if (kind === "stdout") term.write(text);
    else if (kind === "disconnect") ended = true;
  };
  socket.onclose = function (event) {
    if (event.code >= 4000 && event.reason) gameOver("Sorry: " + event.reason + ". Please try again later.");
    else if (ended) gameOver("The game is over.");
    else gameOver("The connection was lost: the game is over.");
  };
  term.onData(function (data) {
    if (!over && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(["stdin", data]));
  });
  // A page left for another is kept by the browser with its socket open:
  // closing the socket here ends the game at once. Brought back, the page
  // shows that its game is over.
  window.addEventListener("pagehide", function () { socket.close(); });
})();
