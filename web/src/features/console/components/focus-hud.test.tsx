// The Console as the user meets it outside the desktop shell: the launcher and
// the drawer, its five sections in order, and what each says of its data.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { FocusHud, type ConsolePieces } from './focus-hud';

const pieces: ConsolePieces = {
  GoalsPanel: () => <p>the goals panel</p>,
  GoalsAction: () => <button type="button">Add a goal</button>,
  LocalMachine: ({ companion }) => <p>machine of {companion?.id ?? 'nobody'}</p>,
};

let requests: string[];
beforeEach(() => {
  requests = [];
  cloud.events.on('request:start', ({ request }) => void requests.push(new URL(request.url).pathname));
  return () => cloud.events.removeAllListeners();
});

function show(hidden = false) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <FocusHud hidden={hidden} pieces={pieces} />
    </QueryClientProvider>,
  );
}

describe('the Console', () => {
  it('hides into the launcher and opens again with the five sections in order', async () => {
    show();
    const drawer = screen.getByRole('complementary', { name: 'Companion instruments' });
    expect(drawer).toHaveAttribute('id', 'world-left-drawer');
    expect(
      within(drawer)
        .getAllByRole('region')
        .map((r) => r.getAttribute('aria-label')),
    ).toEqual(['Activity', 'Goals', 'Automations', 'Local Machine', 'Integrations']);
    expect(screen.getByRole('img', { name: 'Connection: disconnected' })).toBeInTheDocument();
    expect(await screen.findByText('Nothing connected yet.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Hide the Console' }));
    expect(screen.queryByRole('complementary')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Open the Console' }));
    expect(screen.getByRole('complementary', { name: 'Companion instruments' })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(useWorldLeftDrawerStore.getState().open).toBe(false);
  });

  it('draws nothing while hidden', () => {
    const { container } = show(true);
    expect(container).toBeEmptyDOMElement();
  });

  it('says when helpers wait, and hands the orchestrator to the machine section', () => {
    useSwarmStore.setState({ hiddenWorkerCount: { a: 1, b: 1 } });
    show();
    expect(screen.getByText('2 more helpers waiting · they start as others come back')).toBeInTheDocument();
    expect(screen.getByText(/^machine of /)).toBeInTheDocument();
  });

  it('lists four automations and the rest as a count, and opens the view from a row', async () => {
    const names = ['Sales: weekly digest', 'Sales: leads', 'Ops — nightly sync', 'Ops - backup', 'E', 'F'];
    cloud.use(
      http.get(at('/recurring-tasks'), () =>
        HttpResponse.json(names.map((name, i) => ({ id: `t${i}`, name, status: 'active' }))),
      ),
    );
    const navigations: unknown[] = [];
    const onNavigate = (event: Event) => navigations.push((event as CustomEvent).detail);
    window.addEventListener('olvy-navigate', onNavigate);
    show();
    expect(await screen.findByText('And 2 more')).toBeInTheDocument();
    const section = screen.getByRole('region', { name: 'Automations' });
    expect(within(section).getAllByRole('button', { name: / — open Automations$/ })).toHaveLength(4);
    fireEvent.click(within(section).getByRole('button', { name: 'Ops - backup — open Automations' }));
    window.removeEventListener('olvy-navigate', onNavigate);
    expect(navigations).toEqual([{ nav: 'automations' }]);
  });

  it('says when automations or integrations cannot be read, never that there are none', async () => {
    cloud.use(
      http.get(at('/recurring-tasks'), () => new HttpResponse(null, { status: 500 })),
      http.get(at('/integrations'), () => new HttpResponse(null, { status: 500 })),
    );
    show();
    expect(await screen.findByText("Couldn't load your automations.")).toBeInTheDocument();
    expect(await screen.findByText("Couldn't load your integrations.")).toBeInTheDocument();
    expect(screen.queryByText('Nothing connected yet.')).toBeNull();
    expect(screen.queryByText('Nothing runs on its own yet.')).toBeNull();
  });

  it('shows connected apps as tiles, at most fourteen and a count', async () => {
    cloud.use(
      http.get(at('/integrations'), () =>
        HttpResponse.json(
          Array.from({ length: 16 }, (_, i) => ({ id: `${i}`, composio_toolkit: `kit${i}`, status: 'connected' })),
        ),
      ),
    );
    show();
    expect(await screen.findByRole('button', { name: '2 more connected — open Integrations' })).toHaveTextContent('+2');
    const tile = screen.getByRole('button', { name: 'Kit0, connected — open Integrations' });
    expect(tile).toHaveAttribute('title', 'Kit0 · Connected');
    expect(requests.some((path) => path.includes('local-actions'))).toBe(false);
  });
});
