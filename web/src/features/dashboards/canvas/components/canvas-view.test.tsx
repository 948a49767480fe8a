import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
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

async function show(id: string | null = 'd1') {
  const clock = new ManualClock();
  render(
    <QueryClientProvider client={queryClient}>
      <CanvasView dashboardId={id} clock={clock} />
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
