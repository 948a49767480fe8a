// The main window's zoom: its start value, the keys, the menu, the fallback
// when the shell refuses, the screen-scale rescale and leaving.
import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { HostError, installFakeBridge, type FakeBridge } from '../test/fake-bridge';
import { memoryStorage } from '../test/fakes';
import { ZOOM_LEVEL_KEY, initialZoom, type ZoomEnv, startAppZoom } from './app-zoom';

let bridge: FakeBridge;
let scale: number;
let refuse: boolean;

beforeAll(() => {
  bridge = installFakeBridge();
});

afterAll(() => bridge.remove());

beforeEach(() => {
  bridge.calls.length = 0;
  scale = 1;
  refuse = false;
  bridge.handle('plugin:window|scale_factor', () => scale);
  bridge.handle('plugin:webview|set_webview_zoom', () => {
    if (refuse) throw new HostError('The page zoom cannot be set here.');
    return null;
  });
});

const settle = async () => {
  for (let i = 0; i < 5; i++) await new Promise((done) => setTimeout(done, 0));
};

const zoomsSent = () =>
  bridge.calls.filter((c) => c.cmd === 'plugin:webview|set_webview_zoom').map((c) => c.args.value);

function start(stored: Record<string, string> = {}, width: number | undefined = 1440, navigate = vi.fn()) {
  const env: ZoomEnv = {
    storage: memoryStorage(stored),
    screenWidth: () => width,
    root: document.createElement('div'),
    keys: window,
  };
  const stop = startAppZoom(navigate, env);
  return { env, stop, navigate, storage: env.storage as ReturnType<typeof memoryStorage> };
}

const press = (key: string, init: KeyboardEventInit = { ctrlKey: true }) => {
  const event = new KeyboardEvent('keydown', { key, cancelable: true, ...init });
  window.dispatchEvent(event);
  return event;
};

describe('the starting zoom', () => {
  it.each([
    [1440, 1],
    [1512, 1],
    [1920, 1.1],
    [undefined, 1.1],
  ])('on a screen %s px wide with nothing stored is %s', (width, zoom) => {
    expect(initialZoom(memoryStorage(), width)).toBe(zoom);
  });

  it.each([
    ['1.25', 1.25],
    ['3', 2],
    ['0.333', 0.5],
    ['abc', 1],
    ['', 1],
  ])('with %j stored is %s', (stored, zoom) => {
    expect(initialZoom(memoryStorage({ [ZOOM_LEVEL_KEY]: stored }), 1440)).toBe(zoom);
  });

  it('is applied through the shell at once, and nothing is stored for a default', async () => {
    const { stop, storage } = start({}, 1920);
    await settle();
    expect(zoomsSent()).toEqual([1.1]);
    expect(storage.data.has(ZOOM_LEVEL_KEY)).toBe(false);
    stop();
  });
});

describe('setting the zoom', () => {
  it('takes the menu factor and ignores a payload that is no number', async () => {
    const { stop, storage } = start();
    await settle();
    bridge.emit('menu-zoom', '0.75');
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('0.75');
    bridge.emit('menu-zoom', 'abc');
    bridge.emit('menu-zoom', '');
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('0.75');
    expect(zoomsSent()).toEqual([1, 0.75]);
    stop();
  });

  it.each([
    ['=', '2', '2'],
    ['+', '1.95', '2'],
    ['-', '0.55', '0.5'],
    ['=', '1.1', '1.2'],
    ['-', '1.3', '1.2'],
    ['0', '1.4', '1'],
  ])('Ctrl with %j at %s gives %s and suppresses the key', async (key, from, to) => {
    const { stop, storage } = start({ [ZOOM_LEVEL_KEY]: from });
    await settle();
    const event = press(key);
    expect(event.defaultPrevented).toBe(true);
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe(to);
    stop();
  });

  it('leaves keys without Ctrl or Cmd, and other keys, alone', async () => {
    const { stop, storage } = start({ [ZOOM_LEVEL_KEY]: '1.4' });
    await settle();
    expect(press('=', {}).defaultPrevented).toBe(false);
    expect(press('a').defaultPrevented).toBe(false);
    expect(press('0', { metaKey: true }).defaultPrevented).toBe(true);
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('1');
    stop();
  });

  it('scales the root from the top-left when the shell refuses', async () => {
    refuse = true;
    const { env, stop } = start();
    await settle();
    // The refused starting zoom of 1 needs no scaling.
    expect(env.root.style.transform).toBe('');
    bridge.emit('menu-zoom', '1.25');
    await settle();
    expect(env.root.style.transform).toBe('scale(1.25)');
    expect(env.root.style.transformOrigin).toMatch(/^0(px)? 0(px)?/);
    expect(env.root.style.width).toBe('80%');
    expect(env.root.style.height).toBe('80%');
    // Back at 100% the page is scaled back.
    press('0');
    await settle();
    expect(env.root.style.transform).toBe('scale(1)');
    stop();
  });

  it('hands the menu navigation to the callback', async () => {
    const { stop, navigate } = start();
    await settle();
    bridge.emit('menu-navigate', 'settings');
    await settle();
    expect(navigate).toHaveBeenCalledWith('settings');
    stop();
  });
});

describe('the screen scale', () => {
  it('halves the zoom moving from scale 2 to 1, and the round trip is lossy', async () => {
    scale = 2;
    const { stop, storage } = start({ [ZOOM_LEVEL_KEY]: '1.0' });
    await settle();
    scale = 1;
    bridge.emit('shell:moved', { x: 10, y: 10 });
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('0.5');
    stop();

    scale = 2;
    const again = start({ [ZOOM_LEVEL_KEY]: '0.8' });
    await settle();
    scale = 1;
    bridge.emit('shell:resized', { width: 800, height: 600 });
    await settle();
    expect(again.storage.get(ZOOM_LEVEL_KEY)).toBe('0.5');
    scale = 2;
    bridge.emit('shell:moved', { x: 0, y: 0 });
    await settle();
    expect(again.storage.get(ZOOM_LEVEL_KEY)).toBe('1');
    again.stop();
  });

  it('changes nothing when the scale stays', async () => {
    scale = 2;
    const { stop, storage } = start({ [ZOOM_LEVEL_KEY]: '1.3' });
    await settle();
    bridge.emit('shell:moved', { x: 5, y: 5 });
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('1.3');
    expect(zoomsSent()).toEqual([1.3]);
    stop();
  });
});

describe('leaving', () => {
  it('removes every listener', async () => {
    const { stop, storage, navigate } = start({ [ZOOM_LEVEL_KEY]: '1.2' });
    await settle();
    stop();
    bridge.calls.length = 0;
    scale = 2;
    bridge.emit('menu-zoom', '0.75');
    bridge.emit('menu-navigate', 'settings');
    bridge.emit('shell:moved', { x: 1, y: 1 });
    expect(press('=').defaultPrevented).toBe(false);
    await settle();
    expect(storage.get(ZOOM_LEVEL_KEY)).toBe('1.2');
    expect(navigate).not.toHaveBeenCalled();
    expect(bridge.calls).toEqual([]);
  });

  it('does nothing at all outside the shell', async () => {
    // The page finds no host, yet anything sent to one is still heard.
    bridge.offered = false;
    onTestFinished(() => void (bridge.offered = true));
    const storage = memoryStorage();
    const stop = startAppZoom(vi.fn(), {
      storage,
      screenWidth: () => 1920,
      root: document.createElement('div'),
      keys: window,
    });
    expect(press('=').defaultPrevented).toBe(false);
    await settle();
    expect(storage.data.size).toBe(0);
    expect(bridge.calls).toEqual([]);
    stop();
  });
});
