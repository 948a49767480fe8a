// The relay's peer for the whole-system tests. The test writes config.json
// ({code, port}) into this folder; the worker polls for it, connects to the
// host's loopback relay, says hello and answers each request by its op.

const attached = new Set();

async function readConfig() {
  for (;;) {
    try {
      const response = await fetch(chrome.runtime.getURL('config.json'), { cache: 'no-store' });
      if (response.ok) return await response.json();
    } catch {
      // Not written yet.
    }
    await new Promise((done) => setTimeout(done, 300));
  }
}

// The debugger's own failure for a missing tab lacks the wording the host
// looks for, so the tab is asked for first.
async function tabOrThrow(tabId) {
  try {
    return await chrome.tabs.get(tabId);
  } catch {
    throw new Error(`No tab with id: ${tabId}.`);
  }
}

async function debuggee(tabId) {
  await tabOrThrow(tabId);
  const target = { tabId };
  if (!attached.has(tabId)) {
    await chrome.debugger.attach(target, '1.3');
    attached.add(tabId);
  }
  return target;
}

chrome.debugger.onDetach.addListener((source) => attached.delete(source.tabId));
chrome.tabs.onRemoved.addListener((tabId) => attached.delete(tabId));

async function evaluate(tabId, js) {
  const target = await debuggee(tabId);
  const answer = await chrome.debugger.sendCommand(target, 'Runtime.evaluate', {
    expression: js,
    returnByValue: true,
    awaitPromise: true,
  });
  if (answer.exceptionDetails) {
    const { exception, text } = answer.exceptionDetails;
    throw new Error(exception?.description ?? text);
  }
  return answer.result.value;
}

async function trustedClick(tabId, x, y) {
  const target = await debuggee(tabId);
  for (const type of ['mousePressed', 'mouseReleased']) {
    await chrome.debugger.sendCommand(target, 'Input.dispatchMouseEvent', {
      type,
      x,
      y,
      button: 'left',
      clickCount: 1,
    });
  }
  return { ok: true };
}

const ops = {
  async list() {
    const tabs = await chrome.tabs.query({});
    return tabs.map((tab) => ({ tabId: tab.id, url: tab.url ?? '' }));
  },
  async open({ url, foreground }) {
    const tab = await chrome.tabs.create({ url, active: foreground });
    return { tabId: tab.id };
  },
  async navigate({ tabId, url }) {
    await tabOrThrow(tabId);
    await chrome.tabs.update(tabId, { url });
    return true;
  },
  async show({ tabId }) {
    const tab = await tabOrThrow(tabId);
    await chrome.tabs.update(tabId, { active: true });
    await chrome.windows.update(tab.windowId, { focused: true });
    return true;
  },
  async close({ tabId }) {
    await tabOrThrow(tabId);
    await chrome.tabs.remove(tabId);
    return true;
  },
  async current() {
    const [tab] = await chrome.tabs.query({ active: true, lastFocusedWindow: true });
    return { url: tab?.url ?? '', title: tab?.title ?? '' };
  },
  eval: ({ tabId, js }) => evaluate(tabId, js),
  trusted_click: ({ tabId, x, y }) => trustedClick(tabId, x, y),
  async resize({ tabId, width, height }) {
    const tab = await tabOrThrow(tabId);
    await chrome.windows.update(tab.windowId, { width, height, state: 'normal' });
    return true;
  },
};

async function answer(socket, message) {
  const op = ops[message.op];
  let reply;
  try {
    if (!op) throw new Error(`Unknown command: ${message.op}`);
    reply = { id: message.id, ok: true, result: await op(message) };
  } catch (error) {
    reply = { id: message.id, ok: false, error: String(error?.message ?? error) };
  }
  socket.send(JSON.stringify(reply));
}

async function connect() {
  const { code, port } = await readConfig();
  const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
  socket.onopen = () => socket.send(JSON.stringify({ op: 'hello', code, browser: 'chrome' }));
  socket.onmessage = (event) => {
    let message;
    try {
      message = JSON.parse(event.data);
    } catch {
      return;
    }
    if (typeof message.op === 'string' && 'id' in message) answer(socket, message);
  };
  socket.onclose = () => setTimeout(connect, 1000);
}

// Keeps the worker alive while the test runs: an open socket alone does not.
setInterval(() => chrome.runtime.getPlatformInfo(() => {}), 20_000);
connect();
