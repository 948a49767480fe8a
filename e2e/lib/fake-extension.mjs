// A stand-in for the browser extension: it connects to the host's loopback
// relay with the extension's kind of Origin, says hello, answers the host's
// requests from a script and records every frame it gets.
import WebSocket from 'ws';

export const extensionOrigin = 'chrome-extension://olvyfakeextensionpeerpeerpeerpe';

// The relay's port, from the host's log line.
export function relayPortIn(logText) {
  const match = /extension relay listening on 127\.0\.0\.1:(\d+)/.exec(logText);
  return match ? Number(match[1]) : null;
}

/**
 * Connects to ws://127.0.0.1:`port`/. Resolves once the handshake is done, or
 * rejects with the HTTP status of a refused one. `ops` maps an op to a function
 * of the request that answers the reply's members ({ok, result} or
 * {ok: false, error}) or null for no reply; "list" answers an empty list and
 * any other op fails as unknown unless scripted.
 */
export function connectExtension(port, { origin = extensionOrigin, ops = {} } = {}) {
  const script = { list: () => ({ ok: true, result: [] }), ...ops };
  const headers = origin ? { Origin: origin } : {};
  const socket = new WebSocket(`ws://127.0.0.1:${port}/`, { headers });
  const frames = [];
  let closedWith;
  const closed = new Promise((done) => {
    socket.on('close', (code, reason) => {
      closedWith = { code, reason: reason.toString() };
      done(closedWith);
    });
  });
  socket.on('message', (data, isBinary) => {
    const text = data.toString();
    frames.push(text);
    if (isBinary) return;
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    const answer = script[message.op]
      ? script[message.op](message)
      : { ok: false, error: `Unknown command: ${message.op}` };
    if (answer) socket.send(JSON.stringify({ id: message.id, ...answer }));
  });
  return new Promise((done, fail) => {
    socket.once('unexpected-response', (_request, response) => {
      fail(Object.assign(new Error(`handshake refused with ${response.statusCode}`), { status: response.statusCode }));
      socket.terminate();
    });
    socket.once('error', fail);
    socket.once('open', () =>
      done({
        frames,
        closed,
        get closedWith() {
          return closedWith;
        },
        hello(code, browser) {
          socket.send(JSON.stringify(browser === undefined ? { op: 'hello', code } : { op: 'hello', code, browser }));
        },
        send(text) {
          socket.send(text);
        },
        close() {
          socket.close();
          return closed;
        },
      }),
    );
  });
}
