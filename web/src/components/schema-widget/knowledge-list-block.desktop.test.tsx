// The document list inside the desktop shell: its per-tenant storage, the
// picker's answers, and uploads through the host's dialog and file read.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { installFakeBridge, type FakeBridge } from '../../test/fake-bridge';
import { withNodeMultipart } from '../../test/multipart';
import type { ContentPickerPiece, PickedContent } from './block-kit';

let bridge: FakeBridge;
let frame: typeof import('./schema-widget');
let kit: typeof import('./block-kit');
let swarm: typeof import('../../stores/swarm-store');

beforeAll(async () => {
  await withNodeMultipart();
  bridge = installFakeBridge();
  vi.resetModules();
  frame = await import('./schema-widget');
  kit = await import('./block-kit');
  swarm = await import('../../stores/swarm-store');
});
afterAll(() => {
  bridge.remove();
  vi.unstubAllGlobals();
});

const clock = { now: () => 1_700_000_000_000, setTimeout, clearTimeout };
let asked: string[];

function documents(entries: Array<Record<string, unknown>> | 'refused') {
  cloud.use(
    http.get(at('/knowledge'), ({ request }) => {
      asked.push(new URL(request.url).search);
      return entries === 'refused' ? new HttpResponse(null, { status: 500 }) : HttpResponse.json(entries);
    }),
  );
}

beforeEach(() => {
  asked = [];
  bridge.calls.length = 0;
  bridge.handle('log_from_webview', () => null);
});

/** The picker answers `picked` when opened. */
const pickerAnswering =
  (picked: PickedContent): ContentPickerPiece =>
  ({ open, onSelect }) =>
    open ? (
      <button type="button" onClick={() => onSelect(picked)}>
        Pick it
      </button>
    ) : null;

function draw(ContentPicker?: ContentPickerPiece) {
  return render(
    <kit.SchemaHostContext value={{ ContentPicker }}>
      <frame.SchemaWidget schema={{ blocks: [{ type: 'knowledge_list' }] }} clock={clock} />
    </kit.SchemaHostContext>,
  );
}

const titles = () => [...document.querySelectorAll('[data-item]')].map((item) => item.textContent);

describe('the document list', () => {
  it('lists stored items before the newest documents, and brings back a dismissed document picked again', async () => {
    localStorage.setItem('olvy_user', JSON.stringify({ id: 'u1', tenant_id: 't1' }));
    localStorage.setItem('olvy_knowledge_widget_t1', JSON.stringify([{ id: 'f1', title: 'plan.pdf', source: 'file' }]));
    documents([{ id: 'k1', title: 'Launch brief' }, { id: 'k2' }]);
    draw(pickerAnswering({ knowledge_entry_id: 'k1', name: 'Launch brief', source: 'knowledge' }));
    await waitFor(() => expect(titles()).toEqual(['plan.pdf', 'Launch brief', 'Untitled']));
    expect(asked).toEqual(['?limit=30&sort=newest']);

    fireEvent.click(screen.getByRole('button', { name: 'Remove Launch brief' }));
    await waitFor(() => expect(localStorage.getItem('olvy_knowledge_widget_t1_dismissed')).toBe('["k1"]'));
    expect(titles()).toEqual(['plan.pdf', 'Untitled']);

    fireEvent.click(screen.getByRole('button', { name: 'Insert' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pick it' }));
    expect(titles()).toEqual(['Launch brief', 'plan.pdf', 'Untitled']);
    expect(screen.queryByRole('button', { name: 'Pick it' })).toBeNull();
    await waitFor(() => expect(localStorage.getItem('olvy_knowledge_widget_t1_dismissed')).toBe('[]'));
    // Documents come from the cloud each time: storage keeps only the other items.
    expect(JSON.parse(localStorage.getItem('olvy_knowledge_widget_t1')!)).toEqual([
      { id: 'f1', title: 'plan.pdf', source: 'file' },
    ]);
  });

  it('keeps a picked upload under a new id in the default key when the user record is unreadable', async () => {
    localStorage.setItem('olvy_user', '{not json');
    documents([]);
    draw(pickerAnswering({ file_id: 'up1', name: '', source: 'uploaded' }));
    expect(await screen.findByText('No items yet')).toBeInTheDocument();
    expect(screen.getByText('Upload or insert content below')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Insert' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pick it' }));
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem('olvy_knowledge_widget_default') ?? '[]')).toEqual([
        { id: 'item-1700000000000', title: 'Untitled', source: 'file' },
      ]),
    );
  });

  it('says when the documents could not be loaded and nothing is stored', async () => {
    documents('refused');
    draw();
    expect(await screen.findByText("Couldn't load documents")).toBeInTheDocument();
  });

  it('uploads each chosen file under its own name, first in the list, and marks the knowledge graph stale', async () => {
    documents([{ id: 'k1', title: 'Launch brief' }]);
    const sent: string[] = [];
    cloud.use(
      http.post(at('/files/upload'), async ({ request }) => {
        const file = (await request.formData()).get('file') as File;
        sent.push(file.name);
        return HttpResponse.json({ id: 'file-9', name: file.name }, { status: 201 });
      }),
    );
    bridge.handle('plugin:dialog|open', () => ['/home/u/b.pdf']);
    bridge.handle('local_read_file_base64', () => btoa('%PDF'));
    const version = swarm.useSwarmStore.getState().knowledgeVersion;
    draw();
    await screen.findByText('Launch brief');
    fireEvent.click(screen.getByRole('button', { name: 'Upload' }));
    await waitFor(() => expect(titles()).toEqual(['b.pdf', 'Launch brief']));
    expect(sent).toEqual(['b.pdf']);
    expect(bridge.calls.find((call) => call.cmd === 'plugin:dialog|open')?.args).toMatchObject({
      multiple: true,
      filters: [
        { name: 'Documents', extensions: ['pdf', 'md', 'txt', 'docx', 'csv', 'xlsx'] },
        { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp'] },
        { name: 'All Files', extensions: ['*'] },
      ],
    });
    expect(swarm.useSwarmStore.getState().knowledgeVersion).toBe(version + 1);

    // A file item with a local copy opens natively.
    bridge.handle('open_file', () => null);
    fireEvent.click(within(document.querySelector('[data-item="file-9"]')!).getByText('b.pdf'));
    await waitFor(() =>
      expect(bridge.calls.find((call) => call.cmd === 'open_file')?.args).toEqual({ path: '/home/u/b.pdf' }),
    );
  });
});
