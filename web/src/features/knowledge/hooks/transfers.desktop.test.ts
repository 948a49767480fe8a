import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../test/cloud';
import { HostError, installFakeBridge, type FakeBridge } from '../../../test/fake-bridge';
import { withNodeMultipart } from '../../../test/multipart';

let bridge: FakeBridge;
let transfers: typeof import('./transfers');
let sent: string[];

beforeAll(async () => {
  bridge = installFakeBridge();
  vi.resetModules();
  transfers = await import('./transfers');
});
afterAll(() => bridge.remove());

beforeEach(async () => {
  await withNodeMultipart();
  bridge.calls.length = 0;
  sent = [];
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'user-1' }));
  bridge.handle('local_read_file_base64', ({ path }) => {
    if (path === '/home/u/locked.pdf') throw new HostError('Access denied: /home/u/locked.pdf');
    return btoa(`bytes of ${String(path)}`);
  });
  cloud.use(
    http.post(at('/files/upload'), async ({ request }) => {
      const file = (await request.formData()).get('file') as File;
      sent.push(file.name);
      return HttpResponse.json({ id: `file-${sent.length}`, name: file.name }, { status: 201 });
    }),
  );
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('uploading files picked in the host chooser', () => {
  it('asks for several files under its caption, and uploads each under its own name, skipping one it cannot read', async () => {
    bridge.handle('plugin:dialog|open', () => ['/home/u/notes.md', '/home/u/locked.pdf', '/home/u/deep/plan.txt']);

    const stored = await transfers.uploadPickedFiles();

    expect(bridge.calls.find((call) => call.cmd === 'plugin:dialog|open')?.args).toEqual({
      multiple: true,
      filters: [],
      title: 'Select files to upload',
    });
    expect(sent).toEqual(['notes.md', 'plan.txt']);
    expect(stored).toBe(2);
    expect(console.error).toHaveBeenCalledWith('Upload failed:', expect.anything());
  });

  it('does nothing when the chooser is cancelled', async () => {
    bridge.handle('plugin:dialog|open', () => null);

    expect(await transfers.uploadPickedFiles()).toBe(0);
    expect(bridge.calls.map((call) => call.cmd)).toEqual(['plugin:dialog|open']);
    expect(sent).toEqual([]);
  });
});
