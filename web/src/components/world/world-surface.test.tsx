// The 3D views and their 2D stand-ins in the desktop shell: a WebGL failure in
// one view turns every view to 2D, any other failure only its own (and is
// logged); the notice that says why, once per machine.
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { memoryStorage } from '../../test/fakes';

type Surface = typeof import('./world-surface');
type Webgl = typeof import('../../lib/page/webgl');

let host: FakeBridge;
let WorldSurface: Surface['WorldSurface'];
let webgl: Webgl;

beforeAll(async () => {
  host = installFakeBridge();
  vi.resetModules();
  webgl = await import('../../lib/page/webgl');
  ({ WorldSurface } = await import('./world-surface'));
});

afterAll(() => host.remove());

beforeEach(() => {
  host.calls.length = 0;
  host.handle('log_from_webview', () => null);
  host.handle('host_platform', () => ({ os: 'macos', arch: 'arm64' }));
});

afterEach(() => {
  cleanup();
  webgl.resetWebGLProbe();
  vi.restoreAllMocks();
});

/** A 3D view that draws until told what to throw. */
function Scene({ name, fails }: { readonly name: string; readonly fails?: Error }) {
  if (fails) throw fails;
  return <p>{name} in 3D</p>;
}

function Two({ failing, error }: { readonly failing?: 'stage' | 'sea'; readonly error?: Error }) {
  return (
    <>
      <WorldSurface fallback={<p>stage in 2D</p>}>
        <Scene name="stage" fails={failing === 'stage' ? error : undefined} />
      </WorldSurface>
      <WorldSurface fallback={<p>sea in 2D</p>}>
        <Scene name="sea" fails={failing === 'sea' ? error : undefined} />
      </WorldSurface>
    </>
  );
}

const shown = () => screen.getAllByText(/ in (2|3)D$/).map((element) => element.textContent);
const logged = () => host.calls.filter((call) => call.cmd === 'log_from_webview').map((call) => call.args);

describe('3D views and their stand-ins', () => {
  beforeEach(() => {
    // React reports every caught render error on the console.
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it('draws both in 3D while WebGL is usable', () => {
    webgl.webglStatusStore.setState({ status: 'available' });
    render(<Two />);
    expect(shown()).toEqual(['stage in 3D', 'sea in 3D']);
  });

  it('turns every view to 2D when one loses its WebGL context', async () => {
    webgl.webglStatusStore.setState({ status: 'available' });
    const { rerender } = render(<Two />);
    rerender(<Two failing="stage" error={new Error('WebGL context lost')} />);
    await waitFor(() => expect(shown()).toEqual(['stage in 2D', 'sea in 2D']));
    expect(webgl.webglStatusStore.getState()).toMatchObject({ status: 'broken', reason: 'WebGL context lost' });
    expect(webgl.webglUsable()).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(logged()).toEqual([]);
  });

  it('turns only the failing view to 2D on any other error, and logs it', async () => {
    webgl.webglStatusStore.setState({ status: 'available' });
    const { rerender } = render(<Two />);
    rerender(<Two failing="sea" error={new TypeError('x is undefined')} />);
    expect(shown()).toEqual(['stage in 3D', 'sea in 2D']);
    expect(webgl.webglStatusStore.getState().status).toBe('available');
    await waitFor(() =>
      expect(logged()).toEqual([
        { level: 'warn', scope: 'world', message: '3D mount failed, showing the 2D stand-in: x is undefined' },
      ]),
    );
    // The failed view stays in 2D even once its cause is gone.
    rerender(<Two />);
    expect(shown()).toEqual(['stage in 3D', 'sea in 2D']);
  });

  it.each(['unavailable', 'forced-off', 'broken'] as const)('never mounts a 3D view while WebGL is %s', (status) => {
    webgl.webglStatusStore.setState({ status });
    render(<Two />);
    expect(shown()).toEqual(['stage in 2D', 'sea in 2D']);
  });
});

describe('the notice that the 3D world is off', () => {
  const forceOff = () =>
    webgl.probeWebGL({
      storage: memoryStorage(),
      search: '?webgl=off',
      createCanvas: () => document.createElement('canvas'),
    });

  const stage = () =>
    render(
      <WorldSurface withNotice fallback={<p>stage in 2D</p>}>
        <Scene name="stage" />
      </WorldSurface>,
    );

  it('explains, in this machine’s words, that only the 3D world is missing', async () => {
    forceOff();
    stage();
    expect(
      await screen.findByText(
        "This Mac can't draw the 3D world, so you're seeing a simpler view. Chat, voice and everything else work as usual.",
      ),
    ).toBeVisible();
    expect(screen.getByRole('alertdialog', { name: /^The 3D world is off — / })).toHaveTextContent(
      /^The 3D world is off/,
    );
    expect(shown()).toEqual(['stage in 2D']);
  });

  it('is not shown while the 3D world draws', () => {
    webgl.webglStatusStore.setState({ status: 'available' });
    stage();
    expect(screen.queryByText('The 3D world is off')).toBeNull();
  });

  it.each([
    ['storage works', false],
    ['storage throws', true],
  ])('"Got it" hides it for good when %s', async (_label, throws) => {
    if (throws) {
      vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
        throw new Error('QuotaExceededError');
      });
    }
    forceOff();
    const { unmount } = stage();
    await userEvent.click(screen.getByRole('button', { name: 'Got it' }));
    expect(screen.queryByText('The 3D world is off')).toBeNull();
    expect(localStorage.getItem('olvy_webgl_off_notice_dismissed')).toBe(throws ? null : '1');
    unmount();
    stage();
    expect(screen.queryByText('The 3D world is off') === null).toBe(!throws);
  });

  it('never shows once dismissed on this machine', () => {
    localStorage.setItem('olvy_webgl_off_notice_dismissed', '1');
    forceOff();
    stage();
    expect(screen.queryByText('The 3D world is off')).toBeNull();
    expect(shown()).toEqual(['stage in 2D']);
  });
});

describe('the notice’s words and memory', () => {
  it.each([
    ['macos', 'This Mac'],
    ['windows', 'This PC'],
    ['linux', 'This computer'],
  ] as const)('names the machine on %s', async (os, title) => {
    const { platformWords } = await import('../../lib/page/host-platform');
    const { webglNoticeCopy } = await import('./webgl-off-notice');
    expect(webglNoticeCopy(platformWords(os).thisMachineTitle)).toEqual({
      title: 'The 3D world is off',
      body: `${title} can't draw the 3D world, so you're seeing a simpler view. Chat, voice and everything else work as usual.`,
    });
  });

  it.each([
    ['"1"', () => localStorage.setItem('olvy_webgl_off_notice_dismissed', '1'), true],
    ['another value', () => localStorage.setItem('olvy_webgl_off_notice_dismissed', 'yes'), false],
    ['nothing', () => {}, false],
    [
      'storage that cannot be read',
      () =>
        vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
          throw new Error('SecurityError');
        }),
      false,
    ],
  ])('counts %s as dismissed: %s', async (_label, arrange, expected) => {
    const { webglNoticeDismissed } = await import('./webgl-off-notice');
    arrange();
    expect(webglNoticeDismissed()).toBe(expected);
  });
});
