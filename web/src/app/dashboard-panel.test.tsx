// Both ways a canvas is shown (the dash view's panel and a window of its own)
// hand the board the knowledge base's picker, so a file node offers "Insert".
import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { createQueryClient } from '../lib/query-client';
import { at, cloud } from '../test/cloud';
import { CanvasPanel, DashboardPanel } from './dashboard-panel';

const board = {
  nodes: [{ id: 'f', type: 'file', x: 0, y: 0, width: 300, height: 180, content: '', items: [] }],
  edges: [],
};

describe('a canvas in the dash view and in a window of its own', () => {
  it.each([
    ['the dash view', () => <DashboardPanel dashboardId="d1" />],
    ['a window of its own', () => <CanvasPanel dashboardId="d1" />],
  ])('%s: a file node offers "Insert"', async (_where, panel) => {
    cloud.use(
      http.get(at('/dashboards/d1'), () =>
        HttpResponse.json({ id: 'd1', name: 'Plans', view_type: 'canvas', cards: board }),
      ),
      http.post(at('/active-context/update'), () => HttpResponse.json({})),
    );
    render(<QueryClientProvider client={createQueryClient()}>{panel()}</QueryClientProvider>);
    const node = await waitFor(() => {
      const found = document.querySelector<HTMLElement>('[data-node-id="f"]');
      expect(found).not.toBeNull();
      return found!;
    });
    expect(within(node).getByRole('button', { name: 'Insert' })).toBeInTheDocument();
    expect(screen.getByLabelText('Canvas')).toBeInTheDocument();
  });
});
