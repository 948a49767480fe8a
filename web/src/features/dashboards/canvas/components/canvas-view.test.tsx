import { QueryClientProvider } from '@tanstack/react-query';
import { act, createEvent, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SchemaHostContext, type ContentPickerPiece } from '../../../../components/schema-widget/block-kit';
import { queryClient } from '../../../../lib/query-client';
import { useNotificationStore } from '../../../../stores/notification-store';
import { at, cloud } from '../../../../test/cloud';
import { ManualClock } from '../../../../test/fakes';
import type { CanvasDoc } from '../hooks/model';
import { CanvasView } from './canvas-view';

const note = (id: string, x: number, content = '') => ({ id, type: 'text', x, y: 0, width: 300, height: 200, content });
const original: CanvasDoc = {
  nodes: [note('a', 0, 'Hull'), note('b', 500, 'Rigging')] as CanvasDoc['nodes'],
  edges: [{ id: 'e1', fromNode: 'a', toNode: 'b', fromSide: 'right', toSide: 'left' }],
};

function boardCloud({ cards = original as unknown, saveStatus = 200 } = {}) {
  const saved: CanvasDoc[] = [];
  const focus: unknown[] = [];
  cloud.use(
    http.get(at('/dashboards/d1'), () => HttpResponse.json({ id: 'd1', name: 'Plans', view_type: 'canvas', cards })),
    http.patch(at('/dashboards/d1/canvas'), async ({ request }) => {
      const body = (await request.json()) as CanvasDoc;
      saved.push(body);
      return saveStatus === 200
        ? HttpResponse.json({ id: 'd1', cards: body })
        : HttpResponse.json({}, { status: saveStatus });
    }),
    http.post(at('/active-context/update'), async ({ request }) => {
      focus.push(await request.json());
      return HttpResponse.json({});
    }),
  );
  return { saved, focus };
}

async function show(id: string | null = 'd1', ContentPicker?: ContentPickerPiece) {
  const clock = new ManualClock();
  render(
    <QueryClientProvider client={queryClient}>
      <SchemaHostContext value={{ ContentPicker }}>
        <CanvasView dashboardId={id} clock={clock} />
      </SchemaHostContext>
    </QueryClientProvider>,
  );
  if (id) await waitFor(() => expect(screen.getByLabelText('Canvas')).toHaveAttribute('aria-busy', 'false'));
  return clock;
}

const nodeCard = (id: string) => document.querySelector<HTMLElement>(`[data-node-id="${id}"]`)!;
const nodeIds = () => [...document.querySelectorAll<HTMLElement>('[data-node-id]')].map((el) => el.dataset.nodeId);
const press = (element: Element, init: MouseEventInit = {}) => {
  fireEvent.mouseDown(element, { button: 0, clientX: 10, clientY: 10, ...init });
  fireEvent.mouseUp(window, { button: 0, clientX: 10, clientY: 10, ...init });
};
const selectedIds = () => nodeIds().filter((id) => nodeCard(id!).dataset.selected === 'true');

describe('the canvas board', () => {
  it('draws the stored board and tells the cloud where the user is, once', async () => {
    const { focus } = boardCloud();
    await show();
    expect(within(nodeCard('a')).getByRole('textbox', { name: 'Note' })).toHaveValue('Hull');
    expect(document.querySelectorAll('[data-edge-id="e1"]')).toHaveLength(1);
    await waitFor(() => expect(focus).toEqual([{ focus_type: 'canvas', focus_id: 'd1', focus_path: 'Plans' }]));
  });

  it.each([
    ['a list of cards', [{ id: 'card-1', type: 'schema' }]],
    ['nothing', null],
  ])('starts empty when the cards hold %s', async (_label, cards) => {
    boardCloud({ cards });
    await show();
    expect(nodeIds()).toEqual([]);
  });

  it('selects with Shift, and a plain press on an unselected node clears the selection', async () => {
    boardCloud();
    await show();
    press(nodeCard('a'), { shiftKey: true });
    press(nodeCard('b'), { shiftKey: true });
    expect(selectedIds()).toEqual(['a', 'b']);
    press(nodeCard('b'), { shiftKey: true });
    press(nodeCard('b'));
    expect(selectedIds()).toEqual([]);
  });

  it('copies two joined selected nodes 30 units right and down, unjoined, and deletes nodes with their edges', async () => {
    const { saved } = boardCloud();
    const clock = await show();
    press(nodeCard('a'), { shiftKey: true });
    press(nodeCard('b'), { shiftKey: true });
    fireEvent.keyDown(window, { key: 'd', ctrlKey: true });
    expect(nodeIds()).toHaveLength(4);
    await act(async () => clock.advance(500));
    await waitFor(() => expect(saved).toHaveLength(1));
    const copies = saved[0]!.nodes.slice(2);
    expect(copies.map(({ x, y, content }) => ({ x, y, content }))).toEqual([
      { x: 30, y: 30, content: 'Hull' },
      { x: 530, y: 30, content: 'Rigging' },
    ]);
    expect(saved[0]!.edges).toEqual(original.edges);

    fireEvent.keyDown(window, { key: 'Delete' });
    expect(nodeIds()).toEqual(copies.map((node) => node.id));
    expect(document.querySelectorAll('[data-edge-id]')).toHaveLength(0);
  });

  it('leaves keys typed in a note to the note', async () => {
    boardCloud();
    await show();
    press(nodeCard('a'), { shiftKey: true });
    const text = within(nodeCard('a')).getByRole('textbox', { name: 'Note' });
    text.focus();
    fireEvent.keyDown(text, { key: 'Backspace' });
    fireEvent.keyDown(text, { key: 'd', metaKey: true });
    expect(nodeIds()).toEqual(['a', 'b']);
  });

  it('saves once, the last document, for three changes within half a second', async () => {
    const { saved } = boardCloud();
    const clock = await show();
    for (const _ of [1, 2, 3]) {
      fireEvent.click(screen.getByRole('button', { name: 'Add node' }));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Text' }));
      await act(async () => clock.advance(200));
    }
    await act(async () => clock.advance(300));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.nodes).toHaveLength(5);
  });

  it('goes back through two changes with undo, saving the original board; an empty history does nothing', async () => {
    const { saved } = boardCloud();
    const clock = await show();
    fireEvent.keyDown(window, { key: 'z', ctrlKey: true });
    await act(async () => clock.advance(600));
    expect(saved).toHaveLength(0);
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete node' })[0]!);
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete node' })[0]!);
    expect(nodeIds()).toEqual([]);
    fireEvent.keyDown(window, { key: 'z', ctrlKey: true });
    fireEvent.keyDown(window, { key: 'z', metaKey: true });
    fireEvent.keyDown(window, { key: 'z', ctrlKey: true, shiftKey: true });
    await act(async () => clock.advance(500));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toEqual(original);
    expect(nodeIds()).toEqual(['a', 'b']);
  });

  it('tells the user once when a save fails and keeps the board on screen', async () => {
    boardCloud({ saveStatus: 500 });
    const clock = await show();
    fireEvent.click(screen.getAllByRole('button', { name: 'Delete node' })[0]!);
    await act(async () => clock.advance(500));
    await waitFor(() => expect(useNotificationStore.getState().notifications).toHaveLength(1));
    expect(useNotificationStore.getState().notifications[0]).toMatchObject({
      type: 'failure',
      summary: "Couldn't save the board. Nothing was changed — try again.",
    });
    expect(nodeIds()).toEqual(['b']);
  });

  it('asks once for the address of a saved picture that keeps only its upload id', async () => {
    const picture = {
      id: 'm',
      type: 'media',
      x: 0,
      y: 0,
      width: 400,
      height: 257,
      content: '',
      file_ref: 'up-9',
      mediaMode: 'image',
      title: 'bow.png',
    };
    boardCloud({ cards: { nodes: [picture], edges: [] } });
    let asked = 0;
    cloud.use(
      http.get(at('/files/up-9/content'), () => {
        asked += 1;
        return HttpResponse.json({ download_url: 'https://files.test/bow.png', expires_at: '2030-01-01' });
      }),
    );
    await show();
    await waitFor(() =>
      expect(screen.getByRole('img', { name: 'bow.png' })).toHaveAttribute('src', 'https://files.test/bow.png'),
    );
    expect(asked).toBe(1);
  });

  it('shows an empty board without a dashboard id', async () => {
    await show(null);
    expect(screen.getByLabelText('Canvas')).toHaveAttribute('aria-busy', 'false');
    expect(nodeIds()).toEqual([]);
  });
});

const item = (id: string, name = `${id}.md`) => ({ id, source: 'knowledge', name, knowledge_entry_id: `k-${id}` });
const listNode = (items: unknown[], height = 180) => ({
  id: 'f',
  type: 'file',
  x: 0,
  y: 0,
  width: 300,
  height,
  content: '',
  items,
});
// jsdom's drag events carry no pointer position.
const at40 = (event: Event) => Object.defineProperty(event, 'clientY', { value: 40 });
const rowNames = () => [...nodeCard('f').querySelectorAll('[data-item]')].map((row) => row.textContent);

describe("a file node's list", () => {
  afterEach(() => vi.restoreAllMocks());

  // Rows 33 px tall from the top of the page; everything else has no box.
  function rowsStacked() {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      if (this.dataset.itemRow === undefined) return new DOMRect(0, 0, 0, 0);
      const index = [...nodeCard('f').querySelectorAll('[data-item-row]')].indexOf(this);
      return new DOMRect(0, index * 33, 300, 33);
    });
  }

  function navigations() {
    const seen: unknown[] = [];
    const listen = (event: Event) => seen.push((event as CustomEvent).detail);
    window.addEventListener('olvy-navigate', listen);
    return { seen, stop: () => window.removeEventListener('olvy-navigate', listen) };
  }

  function dragRow(name: string, from: { x: number; y: number }, to: { x: number; y: number }) {
    const row = within(nodeCard('f')).getByRole('button', { name });
    fireEvent.mouseDown(row, { button: 0, clientX: from.x, clientY: from.y });
    fireEvent.mouseMove(window, { clientX: to.x, clientY: to.y });
    const selection = document.body.style.userSelect;
    fireEvent.mouseUp(window, { button: 0, clientX: to.x, clientY: to.y });
    fireEvent.click(row);
    return selection;
  }

  it('moves an item one place down when it is dragged below the next row, opening nothing', async () => {
    const { saved } = boardCloud({ cards: { nodes: [listNode([item('a'), item('b'), item('c')])], edges: [] } });
    const clock = await show();
    rowsStacked();
    const opened = navigations();
    // Released below the middle of row b and above that of row c: target 2, so place 1.
    const selectionDuringDrag = dragRow('a.md', { x: 10, y: 16 }, { x: 10, y: 70 });
    opened.stop();
    expect(selectionDuringDrag).toBe('none');
    expect(document.body.style.userSelect).toBe('');
    expect(opened.seen).toEqual([]);
    expect(rowNames()).toEqual(['b.md', 'a.md', 'c.md']);
    await act(async () => clock.advance(500));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.nodes[0]!.items!.map((i) => i.id)).toEqual(['b', 'a', 'c']);
  });

  it('takes a 5 px drag for a press: the item opens and stays where it was', async () => {
    boardCloud({ cards: { nodes: [listNode([item('a'), item('b')])], edges: [] } });
    await show();
    rowsStacked();
    const opened = navigations();
    dragRow('a.md', { x: 10, y: 16 }, { x: 13, y: 18 });
    opened.stop();
    expect(opened.seen).toEqual([{ nav: 'knowledge:k-a' }]);
    expect(rowNames()).toEqual(['a.md', 'b.md']);
  });

  it('adds files dropped on it at the place the bar marks, without placing them on the board too', async () => {
    const { saved } = boardCloud({ cards: { nodes: [listNode([item('a'), item('b')])], edges: [] } });
    let uploads = 0;
    cloud.use(
      http.post(at('/files/upload'), async ({ request }) => {
        const form = await request.formData();
        expect(form.has('local_path')).toBe(false);
        return HttpResponse.json({ id: `up-${++uploads}` });
      }),
      http.get(at('/files/:id/content'), ({ params }) =>
        HttpResponse.json({ download_url: `https://files.test/${String(params.id)}`, expires_at: '2030-01-01' }),
      ),
    );
    const clock = await show();
    rowsStacked();
    const list = nodeCard('f').querySelector('[data-file-list]')!;
    const dataTransfer = {
      types: ['Files'],
      files: [new File(['1'], 'one.txt', { type: 'text/plain' }), new File(['2'], 'two.txt', { type: 'text/plain' })],
    };
    fireEvent(list, at40(createEvent.dragOver(list, { dataTransfer })));
    // The bar stands between the two rows.
    expect(nodeCard('f').querySelector('[data-drop-bar] + [data-item-row] [data-item="b"]')).not.toBeNull();
    fireEvent(list, at40(createEvent.drop(list, { dataTransfer })));
    expect(nodeCard('f').querySelectorAll('[data-drop-bar]')).toHaveLength(0);
    await waitFor(() => expect(rowNames()).toEqual(['a.md', 'two.txt', 'one.txt', 'b.md']));
    expect(nodeIds()).toEqual(['f']);
    await act(async () => clock.advance(500));
    await waitFor(() => expect(saved.at(-1)?.nodes[0]!.items).toHaveLength(4));
    expect(saved.at(-1)!.nodes[0]!.items![2]).toMatchObject({
      source: 'upload',
      name: 'one.txt',
      mime_type: 'text/plain',
      url: 'https://files.test/up-1',
    });
  });

  it('reads "Drop file here" while files are over any part of an empty node, and clears it when they leave', async () => {
    boardCloud({ cards: { nodes: [listNode([])], edges: [] } });
    await show();
    const header = nodeCard('f').querySelector('header')!;
    fireEvent.dragOver(header, { dataTransfer: { types: ['Files'], files: [] } });
    expect(within(nodeCard('f')).getByText('Drop file here')).toBeInTheDocument();
    fireEvent.dragLeave(header, { relatedTarget: document.body });
    expect(within(nodeCard('f')).queryByText('Drop file here')).toBeNull();
  });

  it('"Insert" appends what the content picker answers and closes it', async () => {
    const { saved } = boardCloud({ cards: { nodes: [listNode([item('a')])], edges: [] } });
    const Picker: ContentPickerPiece = ({ open, onSelect, onClose }) =>
      open ? (
        <div role="dialog" aria-label="Picker">
          <button type="button" onClick={() => onSelect({ knowledge_entry_id: 'k9', name: 'Hull plan' })}>
            Pick
          </button>
          <button type="button" onClick={onClose}>
            Close
          </button>
        </div>
      ) : null;
    const clock = await show('d1', Picker);
    fireEvent.click(within(nodeCard('f')).getByRole('button', { name: 'Insert' }));
    fireEvent.click(screen.getByRole('button', { name: 'Pick' }));
    expect(screen.queryByRole('dialog', { name: 'Picker' })).toBeNull();
    expect(rowNames()).toEqual(['a.md', 'Hull plan']);
    await act(async () => clock.advance(500));
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]!.nodes[0]!.items![1]).toMatchObject({ source: 'knowledge', knowledge_entry_id: 'k9' });
  });
});
