import { QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { useNotificationStore } from '../../../stores/notification-store';
import { dashboardKey } from '../api/dashboard';
import { InterimDashboard } from './interim-dashboard';

const noteCard = {
  id: 'card-1',
  type: 'schema',
  title: 'Harbour notes',
  x: 0,
  config: { size: 'wide', schema: { blocks: [{ type: 'note', text: 'Check the ropes' }] } },
};
const otherCard = { id: 'card-2', type: 'weather', title: 'Weather', config: {} };

function dashboardCloud(cards: unknown[], saveStatus = 200) {
  const saved: unknown[] = [];
  cloud.use(
    http.get(at('/dashboards/d1'), () => HttpResponse.json({ id: 'd1', name: 'Harbour', cards })),
    http.patch(at('/dashboards/d1/cards'), async ({ request }) => {
      const body = (await request.json()) as { cards: unknown[] };
      saved.push(body);
      return saveStatus === 200
        ? HttpResponse.json({ id: 'd1', name: 'Harbour', cards: body.cards })
        : HttpResponse.json({}, { status: saveStatus });
    }),
  );
  return saved;
}

const show = (id: string | null) =>
  render(
    <QueryClientProvider client={queryClient}>
      <InterimDashboard dashboardId={id} />
    </QueryClientProvider>,
  );

describe('the interim dashboard', () => {
  it('lists its cards in titled frames: a schema card drawn, any other type named unknown', async () => {
    dashboardCloud([noteCard, otherCard]);
    show('d1');
    expect(await screen.findByRole('heading', { name: 'Harbour' })).toBeInTheDocument();
    expect(screen.getByRole('article', { name: 'Harbour notes' })).toContainElement(
      screen.getByRole('textbox', { name: 'Note' }),
    );
    expect(screen.getByRole('article', { name: 'Weather' })).toHaveTextContent('Unknown widget type');
  });

  it('saves a changed widget config with the whole card list', async () => {
    const saved = dashboardCloud([noteCard, otherCard]);
    show('d1');
    const note = await screen.findByRole('textbox', { name: 'Note' });
    fireEvent.change(note, { target: { value: 'Ropes checked' } });
    fireEvent.blur(note);
    await waitFor(() => expect(saved).toHaveLength(1));
    expect(saved[0]).toEqual({
      cards: [
        {
          ...noteCard,
          config: {
            size: 'wide',
            schema: { blocks: [{ type: 'note', text: 'Ropes checked', content: 'Ropes checked' }] },
          },
        },
        otherCard,
      ],
    });
  });

  it('keeps the stored cards when the save fails, and tells the user', async () => {
    const saved = dashboardCloud([noteCard], 500);
    show('d1');
    const note = await screen.findByRole('textbox', { name: 'Note' });
    fireEvent.change(note, { target: { value: 'Lost' } });
    fireEvent.blur(note);
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications.map((n) => n.summary)).toEqual([
        "Couldn't save the widget. Nothing was changed — try again.",
      ]),
    );
    expect(saved).toHaveLength(1);
    expect(queryClient.getQueryData(dashboardKey('d1'))).toMatchObject({ cards: [noteCard] });
  });

  it('says so when the dashboard cannot be loaded, and when there is none', async () => {
    cloud.use(http.get(at('/dashboards/d9'), () => HttpResponse.json({}, { status: 500 })));
    show('d9');
    expect(await screen.findByText("Couldn't load this dashboard.")).toBeInTheDocument();
    show(null);
    expect(screen.getByText('Empty dashboard')).toBeInTheDocument();
  });
});
