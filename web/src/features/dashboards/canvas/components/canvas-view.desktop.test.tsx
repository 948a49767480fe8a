// The board inside the desktop shell: the add menu's "Media" through the
// native dialog, and files the desktop hands the web view itself, each read
// through the host and uploaded with its local path.
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud, makeJwt } from '../../../../test/cloud';
import { ManualClock } from '../../../../test/fakes';
import { installFakeBridge, type FakeBridge } from '../../../../test/fake-bridge';
import { withNodeMultipart } from '../../../../test/multipart';
import type { CanvasDoc } from '../hooks/model';

let bridge: FakeBridge;
let CanvasView: typeof import('./canvas-view').CanvasView;
let client: typeof import('../../../../lib/query-client').queryClient;
let Provider: typeof import('@tanstack/react-query').QueryClientProvider;

beforeAll(async () => {
  await withNodeMultipart();
  bridge = installFakeBridge();
  // Fresh modules, so they find the host installed above.
  vi.resetModules();
  ({ CanvasView } = await import('./canvas-view'));
  ({ queryClient: client } = await import('../../../../lib/query-client'));
  ({ QueryClientProvider: Provider } = await import('@tanstack/react-query'));
});
afterAll(() => {
  bridge.remove();
  vi.unstubAllGlobals();
});

let sent: { name: string; localPath: FormDataEntryValue | null }[];
let saved: CanvasDoc[];
let typed: string[];

beforeEach(() => {
  bridge.calls.length = 0;
  sent = [];
  saved = [];
  typed = [];
  localStorage.setItem('olvy_jwt', makeJwt({ sub: 'user-1' }));
  bridge.handle('local_read_file_base64', () => btoa('bytes'));
  cloud.use(
    http.get(at('/dashboards/d1'), () =>
      HttpResponse.json({ id: 'd1', name: 'Plans', view_type: 'canvas', cards: { nodes: [], edges: [] } }),
    ),
    http.patch(at('/dashboards/d1/canvas'), async ({ request }) => {
      saved.push((await request.json()) as CanvasDoc);
      return HttpResponse.json({});
    }),
    http.post(at('/files/upload'), async ({ request }) => {
      const form = await request.formData();
      sent.push({ name: (form.get('file') as File).name, localPath: form.get('local_path') });
      return HttpResponse.json({ id: `up-${sent.length}` }, { status: 201 });
    }),
  );
});

async function show() {
  const clock = new ManualClock();
  render(
    <Provider client={client}>
      <CanvasView
        dashboardId="d1"
        clock={clock}
        fileServices={{
          objectUrl: (file) => {
            typed.push(file.type);
            return `blob:olvy/${typed.length}`;
          },
          ratioOf: async () => 4 / 3,
        }}
      />
    </Provider>,
  );
  await waitFor(() => expect(screen.getByLabelText('Canvas')).toHaveAttribute('aria-busy', 'false'));
  return clock;
}

async function savedNodes(clock: ManualClock, count: number) {
  await waitFor(() => expect(document.querySelectorAll('[data-node-id]')).toHaveLength(count));
  await act(async () => clock.advance(500));
  await waitFor(() => expect(saved.at(-1)?.nodes).toHaveLength(count));
  return saved.at(-1)!.nodes;
}

describe('files from the desktop', () => {
  it('makes a file node for a dropped document and a typed picture for "photo.JPG", each uploaded with its path', async () => {
    const clock = await show();
    bridge.emit('shell:drag-drop', { type: 'over', paths: ['/home/u/ignored'], position: { x: 0, y: 0 } });
    bridge.emit('shell:drag-drop', {
      type: 'drop',
      paths: ['/home/u/README', '/home/u/photo.JPG'],
      position: { x: 300, y: 250 },
    });
    const nodes = await savedNodes(clock, 2);
    expect(sent).toEqual([
      { name: 'README', localPath: '/home/u/README' },
      { name: 'photo.JPG', localPath: '/home/u/photo.JPG' },
    ]);
    expect(typed).toEqual(['image/jpeg']);
    // The view's corner is at 0, 0 and the board's origin 200 left of and 150 above its centre.
    expect(nodes[0]).toMatchObject({
      type: 'file',
      x: 500,
      y: 400,
      title: 'README',
      file_path: '/home/u/README',
      items: [{ source: 'upload', name: 'README', file_path: '/home/u/README' }],
    });
    expect(nodes[1]).toMatchObject({ type: 'media', x: 520, y: 420, mediaMode: 'image', file_ref: 'up-2' });
    expect(nodes[1]).not.toHaveProperty('url');
  });
});

describe('the add menu\'s "Media"', () => {
  it('asks for one picture or video and places it 200 units into the view', async () => {
    bridge.handle('plugin:dialog|open', () => '/pics/bow.png');
    const clock = await show();
    fireEvent.click(screen.getByRole('button', { name: 'Add node' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Media' }));
    const nodes = await savedNodes(clock, 1);
    expect(bridge.calls.find((call) => call.cmd === 'plugin:dialog|open')?.args).toMatchObject({ multiple: false });
    expect(sent).toEqual([{ name: 'bow.png', localPath: '/pics/bow.png' }]);
    // pan (−200, −150) at zoom 1 in a view without size.
    expect(nodes[0]).toMatchObject({ type: 'media', x: 400, y: 350, width: 400, height: 332, title: 'bow.png' });
  });

  it('does nothing when the dialog is cancelled', async () => {
    bridge.handle('plugin:dialog|open', () => null);
    const clock = await show();
    fireEvent.click(screen.getByRole('button', { name: 'Add node' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Media' }));
    await waitFor(() => expect(bridge.calls.some((call) => call.cmd === 'plugin:dialog|open')).toBe(true));
    await act(async () => clock.advance(1000));
    expect(document.querySelectorAll('[data-node-id]')).toHaveLength(0);
    expect(sent).toEqual([]);
    expect(saved).toEqual([]);
  });
});
