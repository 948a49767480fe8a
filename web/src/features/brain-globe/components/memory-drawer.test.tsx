import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { graphNode } from '../../../lib/memory/test-nodes';
import type { GraphNode } from '../../../lib/memory/model';
import { MemoryDrawer } from './memory-drawer';

const plan = graphNode({
  id: 'm-q3',
  label: 'Q3 plan',
  payload_type: 'memory',
  payload_id: 'mem-q3',
  summary: 'Ship it.',
});

function show(node: GraphNode, detail: Record<string, unknown> = { snippet: 'From the cloud.', neighbours: [] }) {
  cloud.use(http.get(at(`/memory-graph/nodes/${node.id}`), () => HttpResponse.json(detail)));
  const onClose = vi.fn();
  const removed: unknown[] = [];
  window.addEventListener('olvy-graph-node-removed', (e) => removed.push((e as CustomEvent).detail), { once: true });
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <MemoryDrawer
        node={node}
        degree={0}
        live={false}
        loadedNeighbours={[]}
        loaded={() => undefined}
        onClose={onClose}
        onSelect={() => {}}
        onWhereFrom={() => {}}
      />
    </QueryClientProvider>,
  );
  return { onClose, removed, drawer: screen.getByRole('dialog', { name: 'What she remembers' }) };
}

const confirmButton = (drawer: HTMLElement) =>
  within(within(drawer).getByRole('group', { name: 'Forget' })).getByRole('button', { name: 'Forget' });

describe('the memory drawer', () => {
  it('offers no forget for a fact, saying why', async () => {
    const { drawer } = show(
      graphNode({ id: 'f', type: 'fact', label: 'Oat milk', payload_type: 'fact', payload_id: 'x' }),
    );
    const forget = within(drawer).getByRole('button', { name: 'Forget' });
    expect(forget).toBeDisabled();
    expect(forget).toHaveAttribute('title', 'Only memories can be forgotten here.');
    expect(within(drawer).getByRole('button', { name: 'Edit' })).toHaveAttribute(
      'title',
      'Editing comes with the memory card.',
    );
    expect(await within(drawer).findByText('From the cloud.')).toBeInTheDocument();
  });

  it('shows nine connections of twelve, grouped by category, and counts the rest', async () => {
    const neighbours = Array.from({ length: 12 }, (_, i) => ({
      id: `n${i}`,
      type: i < 5 ? 'person' : 'memory',
      label: `Neighbour ${i}`,
      payload_type: null,
      payload_id: null,
    }));
    const { drawer } = show(plan, { snippet: null, neighbours });
    await waitFor(() =>
      expect(
        within(drawer)
          .getAllByRole('listitem')
          .filter((li) => li.querySelector('button')),
      ).toHaveLength(9),
    );
    const section = within(drawer).getByRole('region', { name: 'Connections' });
    expect(within(section).getByText('… and 3 more')).toBeInTheDocument();
    expect(within(section).getByText('Memories (7)')).toBeInTheDocument();
    expect(within(section).getByText('People (5)')).toBeInTheDocument();
    // No snippet: the node's own summary.
    expect(within(drawer).getByText('Ship it.')).toBeInTheDocument();
  });

  it('keeps the node and says so when the cloud refuses the forget', async () => {
    cloud.use(http.delete(at('/memory/mem-q3'), () => HttpResponse.json({ detail: 'no' }, { status: 500 })));
    const { drawer, onClose, removed } = show(plan);
    await userEvent.click(within(drawer).getByRole('button', { name: 'Forget' }));
    expect(within(drawer).getByText("Forget this for good? She won't get it back.")).toBeInTheDocument();
    await userEvent.click(confirmButton(drawer));
    expect(await within(drawer).findByRole('alert')).toHaveTextContent("Couldn't forget that just now.");
    expect(within(drawer).getByRole('button', { name: 'Try again' })).toBeEnabled();
    expect(onClose).not.toHaveBeenCalled();
    expect(removed).toEqual([]);
  });

  it('forgets a memory: announces its removal and closes', async () => {
    let deleted = 0;
    cloud.use(
      http.delete(at('/memory/mem-q3'), () => {
        deleted += 1;
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const { drawer, onClose, removed } = show(plan);
    await userEvent.click(within(drawer).getByRole('button', { name: 'Forget' }));
    await userEvent.click(confirmButton(drawer));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(deleted).toBe(1);
    expect(removed).toEqual([{ node_ids: ['m-q3'] }]);
  });
});
