// The explorer against msw: what each change sends, and what it leaves alone.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ARTIFACT_WINDOW_OPEN_EVENT } from '../../lib/page/artifact-window';
import { at, cloud } from '../../test/cloud';
import { MemoryExplorer } from './memory-explorer';

type Row = Record<string, unknown> & { id: string };
let sent: { method: string; path: string; body: unknown }[];
let folders: Row[];
let files: Row[];
let entries: Row[];
let refusal: { status: number; detail: string } | null;
const elementFromPoint = document.elementFromPoint;

afterEach(() => {
  document.elementFromPoint = elementFromPoint;
});

beforeEach(() => {
  sent = [];
  refusal = null;
  folders = [
    { id: 'a', name: 'Alpha', color: '#ff0000', parent_folder_id: null },
    { id: 'b', name: 'Beta', color: '#00ff00', parent_folder_id: 'a' },
    { id: 'c', name: 'Gamma', color: '#0000ff', parent_folder_id: null },
  ];
  files = [{ id: 'f1', name: 'photo.png', mime_type: 'image/png', size_bytes: 2048, knowledge_folder_id: null }];
  entries = [{ id: 'e1', title: 'Coffee order', word_count: 1200, folder_id: 'c', entry_type: 'note' }];
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      if (request.method === 'GET') return undefined;
      const text = await request.clone().text();
      const path = new URL(request.url).pathname.replace(/^.*\/api/, '');
      sent.push({ method: request.method, path, body: text ? JSON.parse(text) : undefined });
      if (refusal) return HttpResponse.json({ detail: refusal.detail }, { status: refusal.status });
      return undefined;
    }),
    http.get(at('/knowledge/folders'), () => HttpResponse.json(folders)),
    http.get(at('/files'), () => HttpResponse.json(files)),
    http.get(at('/knowledge'), () => HttpResponse.json(entries)),
    http.patch(at('/knowledge/folders/:id'), () => HttpResponse.json({})),
    http.patch(at('/knowledge/:id'), () => HttpResponse.json({})),
    http.patch(at('/files/:id'), () => HttpResponse.json({})),
  );
});

async function show() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <MemoryExplorer />
    </QueryClientProvider>,
  );
  await screen.findByText('Alpha');
}

const row = (name: string) => screen.getByText(name).closest('[role="listitem"]') as HTMLElement;

describe('renaming', () => {
  it.each([
    ['the same name', 'Coffee order', []],
    ['blanks', '   ', []],
    ['a new name', '  Coffee notes ', [{ method: 'PATCH', path: '/knowledge/e1', body: { title: 'Coffee notes' } }]],
  ])('to %s sends what it should, once', async (_, name, expected) => {
    const user = userEvent.setup();
    await show();
    await user.click(row('Gamma'));
    fireEvent.contextMenu(row('Coffee order'));
    await user.click(screen.getByRole('menuitem', { name: 'Rename' }));
    const field = screen.getByRole('textbox', { name: 'Rename Coffee order' });
    await user.clear(field);
    if (name !== '') await user.type(field, name);
    // Enter commits and the field's leaving afterwards must not commit again.
    await user.keyboard('{Enter}');
    await waitFor(() => expect(screen.queryByRole('textbox', { name: /^Rename/ })).toBeNull());
    await waitFor(() => expect(sent).toEqual(expected));
  });
});

describe('moving', () => {
  it('never offers a folder itself or what lies inside it', async () => {
    const user = userEvent.setup();
    await show();
    fireEvent.contextMenu(row('Alpha'));
    await user.click(screen.getByRole('menuitem', { name: 'Move to…' }));
    const offered = screen.getAllByRole('menuitem').map((item) => item.textContent);
    expect(offered).toEqual(['Move Alpha to', 'Gamma']);
  });

  it('shows the cloud’s own words when it refuses', async () => {
    const user = userEvent.setup();
    await show();
    refusal = { status: 409, detail: "A folder can't go inside itself." };
    fireEvent.contextMenu(row('Gamma'));
    await user.click(screen.getByRole('menuitem', { name: 'Move to…' }));
    await user.click(screen.getByRole('menuitem', { name: 'Alpha' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("A folder can't go inside itself.");
    expect(sent).toEqual([{ method: 'PATCH', path: '/knowledge/folders/c', body: { parent_folder_id: 'a' } }]);
  });

  it.each([
    ['a folder inside it: no outline, nothing sent', 'b', []],
    [
      'another folder: outlined, moved',
      'c',
      [{ method: 'PATCH', path: '/knowledge/folders/a', body: { parent_folder_id: 'c' } }],
    ],
  ])('dragging a folder onto %s', async (_, targetId, expected) => {
    await show();
    // What lies under the pointer: the row of that folder, or one standing for a folder not shown.
    const target = targetId === 'c' ? row('Gamma') : document.createElement('div');
    target.setAttribute('data-drop-folder', targetId);
    document.elementFromPoint = vi.fn(() => target);
    fireEvent.pointerDown(row('Alpha'), { button: 0, clientX: 10, clientY: 10 });
    act(() => void window.dispatchEvent(new MouseEvent('pointermove', { clientX: 30, clientY: 30 })));
    expect(screen.getByText('Alpha', { selector: '[aria-hidden="true"]' })).toBeInTheDocument();
    const outlined = screen.getAllByRole('listitem').filter((item) => item.style.outline !== '');
    expect(outlined).toEqual(targetId === 'c' ? [row('Gamma')] : []);
    act(() => void window.dispatchEvent(new MouseEvent('pointerup', { clientX: 30, clientY: 30 })));
    expect(screen.queryByText('Alpha', { selector: '[aria-hidden="true"]' })).toBeNull();
    await waitFor(() => expect(sent).toEqual(expected));
    // Nothing at all happens: not even the notice a refused move gives.
    if (targetId === 'b') expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('keys', () => {
  it('move the focus, enter and leave folders and open items', async () => {
    const opened = vi.fn();
    window.addEventListener(ARTIFACT_WINDOW_OPEN_EVENT, opened);
    await show();
    const list = screen.getByRole('list');
    const names = () =>
      within(list)
        .getAllByRole('listitem')
        .map((item) => item.textContent);
    expect(names()[0]).toContain('Alpha');
    row('Alpha').focus();
    fireEvent.keyDown(list, { key: 'End' });
    expect(document.activeElement).toBe(row('Images'));
    fireEvent.keyDown(list, { key: 'Home' });
    fireEvent.keyDown(list, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(row('Gamma'));
    fireEvent.keyDown(list, { key: 'ArrowRight' });
    await screen.findByText('Coffee order');
    fireEvent.keyDown(list, { key: 'Enter' });
    expect(opened.mock.calls[0]?.[0]).toMatchObject({ detail: { artifactId: 'e1' } });
    fireEvent.keyDown(list, { key: 'Backspace' });
    await screen.findByText('Alpha');
    window.removeEventListener(ARTIFACT_WINDOW_OPEN_EVENT, opened);
  });
});
