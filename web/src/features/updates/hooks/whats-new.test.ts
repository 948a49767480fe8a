// The what's-new check: the running version's notes, once.
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import type { UpdateInfo } from '../update-info';

let bridge: FakeBridge;
let checkWhatsNew: typeof import('./whats-new').checkWhatsNew;
let requests: Request[];

function serveManifest(manifest: Record<string, unknown>) {
  cloud.use(
    http.get(at('/update/latest.json'), ({ request }) => {
      requests.push(request);
      return HttpResponse.json(manifest);
    }),
  );
}

beforeEach(async () => {
  bridge = installFakeBridge();
  bridge.handle('plugin:app|version', () => '2.0.13');
  requests = [];
  vi.resetModules();
  ({ checkWhatsNew } = await import('./whats-new'));
});

afterEach(() => {
  bridge.remove();
  vi.restoreAllMocks();
});

describe('checkWhatsNew', () => {
  it("shows the running version's notes once, asked past every cache without sign-in", async () => {
    serveManifest({ version: '2.0.13', notes: '  ## Fixes\n- one  ', pub_date: '2026-12-01T10:00:00Z' });
    const show = vi.fn<(info: UpdateInfo) => void>();
    await checkWhatsNew(show);
    expect(show).toHaveBeenCalledTimes(1);
    expect(show.mock.calls[0]?.[0]).toMatchObject({
      kind: 'whatsnew',
      version: '2.0.13',
      notes: '## Fixes\n- one',
      date: '2026-12-01T10:00:00Z',
    });
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBe('2.0.13');
    expect(new URL(requests[0]!.url).searchParams.get('src')).toBe('whatsnew');
    expect(requests[0]!.headers.get('authorization')).toBeNull();
    expect(requests[0]!.cache).toBe('no-store');

    await checkWhatsNew(show);
    expect(show).toHaveBeenCalledTimes(1);
    expect(requests).toHaveLength(1);
  });

  it('shows nothing for a manifest of another version and leaves the version unseen', async () => {
    serveManifest({ version: '2.0.14', notes: 'later things' });
    const show = vi.fn();
    await checkWhatsNew(show);
    expect(show).not.toHaveBeenCalled();
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBeNull();
  });

  it('shows nothing for blank notes but still marks the version seen', async () => {
    serveManifest({ version: '2.0.13', notes: '  \n ' });
    const show = vi.fn();
    await checkWhatsNew(show);
    expect(show).not.toHaveBeenCalled();
    expect(localStorage.getItem('olvy:whatsnew-seen')).toBe('2.0.13');
  });

  it('stays silent but for a console warning when the manifest cannot be read', async () => {
    cloud.use(http.get(at('/update/latest.json'), () => new HttpResponse(null, { status: 503 })));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const show = vi.fn();
    await expect(checkWhatsNew(show)).resolves.toBeUndefined();
    expect(show).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith("[updater] what's-new check failed:", expect.anything());
  });
});
