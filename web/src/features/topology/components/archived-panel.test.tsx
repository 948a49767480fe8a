import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import type { Helper } from '../../../lib/cloud/helpers';
import { createQueryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { ArchivedPanel } from './archived-panel';

const ada: Helper = { id: 'c-ada', name: 'Ada', agent_type: 'companion', color: '#aa3344' };
const bea: Helper = { id: 'c-bea', name: 'Bea', agent_type: 'companion', color: '#3344aa' };
const kit: Helper = { id: 'b-kit', name: 'Kit', agent_type: 'bot', parent_companion_id: 'c-ada' };
const lou: Helper = { id: 'b-lou', name: 'Lou', agent_type: 'bot', parent_companion_id: 'c-ada' };
const stray: Helper = { id: 'b-stray', name: 'Stray', agent_type: 'bot', parent_companion_id: 'c-live' };

function serve(
  archived: readonly Helper[],
  refuse: Partial<Record<'restore' | 'permanent' | 'reassign', boolean>> = {},
) {
  const calls: string[] = [];
  const answer = (name: keyof typeof refuse, path: string) =>
    refuse[name] ? HttpResponse.json({ detail: 'No.' }, { status: 409 }) : HttpResponse.json({ ok: true, path });
  cloud.use(
    http.get(at('/helpers'), ({ request }) =>
      HttpResponse.json(new URL(request.url).searchParams.get('archived') === 'true' ? archived : []),
    ),
    http.post(at('/helpers/:id/restore'), ({ params }) => {
      calls.push(`restore ${String(params.id)}`);
      return answer('restore', '');
    }),
    http.delete(at('/helpers/:id/permanent'), ({ params }) => {
      calls.push(`delete ${String(params.id)}`);
      return answer('permanent', '');
    }),
    http.patch(at('/helpers/:id/reassign'), async ({ params, request }) => {
      const body = (await request.json()) as { parent_companion_id?: string };
      calls.push(`reassign ${String(params.id)} → ${body.parent_companion_id}`);
      return answer('reassign', '');
    }),
  );
  return calls;
}

function renderPanel() {
  const clock = new ManualClock();
  let closed = 0;
  render(
    <QueryClientProvider client={createQueryClient()}>
      <div>
        <p>outside</p>
        <ArchivedPanel clock={clock} onClose={() => (closed += 1)} />
      </div>
    </QueryClientProvider>,
  );
  return { clock, closedCount: () => closed };
}

const row = (id: string) => document.querySelector<HTMLElement>(`[data-archived-companion="${id}"]`)!;
const botRow = (id: string) => document.querySelector<HTMLElement>(`[data-archived-bot="${id}"]`)!;

/** Expands a companion and answers the names of its listed bots. */
async function botsUnder(name: string): Promise<string[]> {
  const list = screen.queryByRole('list', { name: `Bots of ${name}` });
  if (!list) await userEvent.click(await screen.findByRole('button', { name: new RegExp(`^${name}`) }));
  return within(screen.getByRole('list', { name: `Bots of ${name}` }))
    .queryAllByRole('listitem')
    .map((item) => item.firstChild?.textContent ?? '');
}

describe('the archived panel', () => {
  it.each<[string, Helper[], string[]]>([
    ['nothing archived', [], ['Nothing archived']],
    [
      'companions with their bot counts and unassigned bots',
      [ada, kit, lou, bea, stray],
      ['Ada', '2 bots', 'Bea', '0 bots', 'Unassigned Bots', 'Stray'],
    ],
  ])('lists %s', async (_case, archived, texts) => {
    serve(archived);
    renderPanel();
    for (const text of texts) expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it('expands one companion at a time, with "No bots" for an empty one', async () => {
    serve([ada, kit, bea]);
    renderPanel();
    await screen.findByText('Ada');
    expect(await botsUnder('Ada')).toEqual(['Kit']);
    expect(await botsUnder('Bea')).toEqual(['No bots']);
    expect(screen.queryByRole('list', { name: 'Bots of Ada' })).toBeNull();
  });

  it('restoring a companion takes it and its bots off the panel', async () => {
    const calls = serve([ada, kit, lou, bea, stray]);
    renderPanel();
    await userEvent.click(await screen.findByRole('button', { name: 'Restore Ada' }));
    await waitFor(() => expect(screen.queryByText('Ada')).toBeNull());
    expect(calls).toEqual(['restore c-ada']);
    expect(screen.getByText('Bea')).toBeInTheDocument();
    expect(screen.getByText('Stray')).toBeInTheDocument();
    expect(document.querySelector('[data-archived-bot="b-kit"]')).toBeNull();
  });

  it.each<[string, boolean, boolean]>([
    ['a delete takes the entry off', false, false],
    ['a refused delete leaves it', true, true],
  ])('%s', async (_case, refused, stays) => {
    const calls = serve([bea, stray], { permanent: refused });
    renderPanel();
    await userEvent.click(await screen.findByRole('button', { name: 'Delete Stray' }));
    await waitFor(() => expect(calls).toEqual(['delete b-stray']));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText('Stray') !== null).toBe(stays);
  });

  it.each<[string, boolean]>([
    ['an accepted move keeps the bot under its new companion', false],
    ['a refused move puts the bot back and says so', true],
  ])('%s', async (_case, refused) => {
    const calls = serve([ada, kit, bea], { reassign: refused });
    const { clock } = renderPanel();
    await botsUnder('Ada');
    fireEvent.mouseDown(botRow('b-kit'), { button: 0, clientX: 10, clientY: 10 });
    act(() => clock.advance(150));
    fireEvent.mouseMove(window, { clientX: 15, clientY: 15 });
    fireEvent.mouseEnter(row('c-bea'));
    expect(row('c-bea').style.outline).toContain('1px solid');
    fireEvent.mouseUp(window, { clientX: 15, clientY: 40 });
    expect(await botsUnder('Bea')).toEqual(['Kit']);
    await waitFor(() => expect(calls).toEqual(['reassign b-kit → c-bea']));
    if (refused) {
      await waitFor(() => expect(useNotificationStore.getState().notifications).toHaveLength(1));
      expect(useNotificationStore.getState().notifications[0]).toMatchObject({
        type: 'failure',
        agentName: 'System',
        summary: "Couldn't move Kit under Bea. Nothing was changed — try again.",
      });
      expect(await botsUnder('Ada')).toEqual(['Kit']);
    } else {
      await new Promise((resolve) => setTimeout(resolve, 20));
      expect(useNotificationStore.getState().notifications).toEqual([]);
      expect(await botsUnder('Ada')).toEqual(['No bots']);
    }
  });

  it.each<[string, number, number, number]>([
    ['a quick press-and-move', 100, 30, 0],
    ['a slow but short move', 400, 5, 0],
  ])('%s over a companion moves nothing', async (_case, held, moved, expected) => {
    const calls = serve([ada, kit, bea]);
    const { clock } = renderPanel();
    await botsUnder('Ada');
    fireEvent.mouseDown(botRow('b-kit'), { button: 0, clientX: 10, clientY: 10 });
    act(() => clock.advance(held));
    fireEvent.mouseMove(window, { clientX: 10 + moved, clientY: 10 });
    fireEvent.mouseEnter(row('c-bea'));
    fireEvent.mouseUp(window, { clientX: 10 + moved, clientY: 10 });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(calls).toHaveLength(expected);
    expect(await botsUnder('Ada')).toEqual(['Kit']);
  });

  it('a press outside closes it, a press inside does not', async () => {
    serve([bea]);
    const { closedCount } = renderPanel();
    fireEvent.mouseDown(await screen.findByText('Bea'));
    expect(closedCount()).toBe(0);
    fireEvent.mouseDown(screen.getByText('outside'));
    expect(closedCount()).toBe(1);
  });
});
