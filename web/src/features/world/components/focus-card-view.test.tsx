// The focused companion's card: the summary in its states, and the ways it closes.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { useSwarmStore } from '../../../stores/swarm-store';
import { FocusCardView, isCustomCompanion } from './focus-card-view';

const JUNO = '0b7c6a52-9f1e-4c1a-8d2e-3f4a5b6c7d8e';

function answer(summary: unknown) {
  let asked = 0;
  cloud.use(
    http.get(at('/helpers'), () => {
      asked += 1;
      return HttpResponse.json([{ id: JUNO, name: 'Juno', agent_type: 'companion', personality_summary: summary }]);
    }),
  );
  return () => asked;
}

function openJuno() {
  act(() => {
    useSwarmStore.getState().setOrchestratorsFromHelpers([{ id: JUNO, name: 'Juno' }]);
    useSwarmStore.setState({ focusIndex: 0 });
    useSwarmStore.getState().openCardView();
  });
}

function renderCard(hidden = false) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <FocusCardView hidden={hidden} />
    </QueryClientProvider>,
  );
}

const card = () => screen.queryByRole('dialog', { name: "Juno's card" });

describe('FocusCardView', () => {
  it.each<[string, unknown, string]>([
    ['the trimmed summary', '  Curious, kind, and quick with a pun.\n ', 'Curious, kind, and quick with a pun.'],
    ['no summary', '   ', 'No personality summary yet.'],
    ['a summary that is not text', 42, 'No personality summary yet.'],
  ])('shows %s', async (_label, summary, text) => {
    answer(summary);
    openJuno();
    renderCard();
    expect(screen.getByText('Loading…')).toBeVisible();
    expect(await screen.findByText(text)).toBeVisible();
    expect(screen.queryByText('Loading…')).toBeNull();
  });

  it('says so when the card cannot be loaded', async () => {
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json({ detail: 'down' }, { status: 500 })));
    openJuno();
    renderCard();
    expect(await screen.findByText("Couldn't load Juno's card.")).toBeVisible();
  });

  it('waits without asking while the focused id is not yet a companion’s', async () => {
    const asked = answer('Never shown');
    act(() => useSwarmStore.getState().openCardView());
    render(
      <QueryClientProvider client={new QueryClient()}>
        <FocusCardView />
      </QueryClientProvider>,
    );
    expect(screen.getByRole('dialog', { name: "Olvy's card" })).toBeVisible();
    expect(screen.getByText('Loading…')).toBeVisible();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(asked()).toBe(0);
  });

  it.each<[string, () => Promise<void> | void]>([
    ['Exit', () => userEvent.click(screen.getByRole('button', { name: 'Exit — return to the world' }))],
    ['Escape', () => userEvent.keyboard('{Escape}')],
    ['focusing the brain', () => act(() => useSwarmStore.getState().setFocusIndex(1))],
    ['focusing the marketplace', () => act(() => useSwarmStore.getState().setFocusIndex(2))],
  ])('closes on %s', async (_label, close) => {
    answer('Curious.');
    openJuno();
    renderCard();
    await screen.findByText('Curious.');
    await close();
    expect(useSwarmStore.getState().cardViewOpen).toBe(false);
    await waitFor(() => expect(card()).toBeNull());
  });

  it('stays out of sight, and asks nothing, while hidden or closed', async () => {
    const asked = answer('Curious.');
    openJuno();
    const { unmount } = renderCard(true);
    expect(card()).toBeNull();
    unmount();
    act(() => useSwarmStore.getState().closeCardView());
    renderCard();
    expect(card()).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(asked()).toBe(0);
  });
});

describe('isCustomCompanion', () => {
  it.each([
    [{ is_custom: true }, true],
    [{ is_custom: false }, false],
    [{}, false],
  ])('%j: %s', (companion, expected) => {
    expect(isCustomCompanion(companion)).toBe(expected);
  });
});
