import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../../../test/fake-bridge';

let bridge: FakeBridge;
let openItem: typeof import('./canvas').openItem;

beforeAll(() => {
  bridge = installFakeBridge();
  bridge.handle('open_file', () => null);
  bridge.handle('plugin:shell|open', () => null);
});
// Fresh modules, so they find the host installed above.
beforeEach(async () => {
  vi.resetModules();
  ({ openItem } = await import('./canvas'));
  bridge.calls.length = 0;
});
afterAll(() => bridge.remove());

describe('pressing an item', () => {
  it('opens a knowledge entry in its view, a local file with its application, a checked web address with the system', async () => {
    const navigations: unknown[] = [];
    const listen = (event: Event) => navigations.push((event as CustomEvent).detail);
    window.addEventListener('olvy-navigate', listen);
    await openItem({ id: 'i', source: 'knowledge', name: 'Plan', knowledge_entry_id: 'k1', file_path: '/x' });
    await openItem({ id: 'i', source: 'upload', name: 'a', file_path: '/home/u/a.txt', url: 'https://x.test/a' });
    await openItem({ id: 'i', source: 'integration', name: 'b', url: 'https://x.test/a' });
    window.removeEventListener('olvy-navigate', listen);
    expect(navigations).toEqual([{ nav: 'knowledge:k1' }]);
    expect(bridge.calls.map(({ cmd, args }) => [cmd, args.path])).toEqual([
      ['open_file', '/home/u/a.txt'],
      ['plugin:shell|open', 'https://x.test/a'],
    ]);
  });

  it.each(['file:///etc/passwd', 'javascript:alert(1)'])('opens nothing for %s', async (url) => {
    await expect(openItem({ id: 'i', source: 'integration', name: 'b', url })).rejects.toThrow();
    expect(bridge.calls.filter((call) => call.cmd !== 'window' && call.cmd.includes('open'))).toEqual([]);
  });
});
