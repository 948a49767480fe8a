// Olvy's settings pane against msw: her colour and the workers', her skill
// shelves with search, chips and pages, and uploads made hers.
import { QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { useState } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { initialWorldLook, useWorldLookStore } from '../../../stores/world-look-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { OlvyPane, type OlvyPaneTab } from './olvy-pane';

const OLVY = 'h-olvy';
const OLVY_COLOR = '#3366FF';
let sent: { method: string; path: string; body: unknown }[];
let packs: Record<string, unknown>[];

const pack = (id: string, extra: Record<string, unknown> = {}) => ({ id, name: id, description: '', ...extra });
const mine = { assignments: [{ agent_id: OLVY, enabled: true }] };

beforeEach(() => {
  sent = [];
  packs = [];
  useWorldLookStore.setState(initialWorldLook);
  let made = 0;
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      if (request.method === 'GET') return undefined;
      const path = new URL(request.url).pathname.replace(/^.*\/api/, '');
      const text = await request.clone().text();
      sent.push({ method: request.method, path, body: text ? JSON.parse(text) : undefined });
      return undefined;
    }),
    http.get(at('/helpers'), () =>
      HttpResponse.json([
        { id: 'h-pax', name: 'Pax', agent_type: 'companion' },
        { id: OLVY, name: 'Olvy', is_orchestrator: true, color: OLVY_COLOR },
      ]),
    ),
    http.get(at('/helpers/:id'), ({ params }) => HttpResponse.json({ id: params.id, name: 'Olvy', persona: '' })),
    http.patch(at('/helpers/:id'), ({ params }) => HttpResponse.json({ id: params.id })),
    http.patch(at('/user/preferences'), () => HttpResponse.json({})),
    http.get(at('/skill-packs'), () => HttpResponse.json(packs)),
    http.post(at('/skill-packs'), () => HttpResponse.json({ id: `new-${++made}` }, { status: 201 })),
    http.post(at('/skill-packs/:id/assign/:helper'), () => HttpResponse.json({})),
  );
});

function show(first: OlvyPaneTab, clock = new ManualClock()) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  function Pane() {
    const [tab, setTab] = useState(first);
    return <OlvyPane tab={tab} onTab={setTab} Abilities={() => <p>Abilities here</p>} clock={clock} />;
  }
  render(
    <QueryClientProvider client={client}>
      <Pane />
    </QueryClientProvider>,
  );
  return clock;
}

describe('the pane', () => {
  it('says so when there is no orchestrator, and asks again on Try again', async () => {
    let asked = 0;
    cloud.use(http.get(at('/helpers'), () => (++asked, HttpResponse.json([{ id: 'h-pax', name: 'Pax' }]))));
    show('identity');
    await userEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    expect(screen.getByText("Couldn't reach Olvy's settings.")).toBeInTheDocument();
    await waitFor(() => expect(asked).toBe(2));
  });

  it('switches tabs through What to configure', async () => {
    show('identity');
    const tabs = await screen.findByRole('radiogroup', { name: 'What to configure' });
    await userEvent.click(within(tabs).getByRole('radio', { name: 'Abilities' }));
    expect(screen.getByText('Abilities here')).toBeInTheDocument();
  });
});

describe('the colour block', () => {
  it("saves Olvy's colour once, 150 ms after the slider stops", async () => {
    const clock = show('identity');
    const slider = await screen.findByRole('slider', { name: "Olvy's colour" });
    for (const hue of [10, 20, 30]) {
      fireEvent.change(slider, { target: { value: String(hue) } });
      act(() => clock.advance(100));
    }
    expect(sent).toEqual([]);
    act(() => clock.advance(50));
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(sent[0]).toMatchObject({ method: 'PATCH', path: `/helpers/${OLVY}` });
  });

  it("holds the workers' slider at Olvy's colour while matching, and gives them her colour when unmatched", async () => {
    useWorldLookStore.setState({ workerSynced: true, workerColor: null });
    show('identity');
    await userEvent.click(await screen.findByRole('radio', { name: 'Workers' }));
    const slider = screen.getByRole('slider', { name: 'Workers color' });
    expect(slider).toBeDisabled();
    expect(slider).toHaveValue('225');
    await userEvent.click(screen.getByRole('button', { name: 'Workers: match Olvy on' }));
    await waitFor(() =>
      expect(sent).toEqual([
        {
          method: 'PATCH',
          path: '/user/preferences',
          body: { world_look: { worker_synced: false, worker_color: OLVY_COLOR } },
        },
      ]),
    );
    expect(useWorldLookStore.getState()).toMatchObject({ workerSynced: false, workerColor: OLVY_COLOR });
    expect(screen.getByRole('slider', { name: 'Workers color' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Workers: match Olvy off' })).toHaveAttribute('aria-pressed', 'false');
  });
});

describe('the skills block', () => {
  it('pages seven matching packs six and one, and never shows the builder guide', async () => {
    packs = [
      ...Array.from({ length: 7 }, (_, i) => pack(`Research ${i + 1}`, { is_preset: i < 2 })),
      pack('Cooking', { description: 'Recipes' }),
      pack('Installed one', mine),
      pack('Builder', { slug: 'skill-builder-guide', ...mine }),
    ];
    show('skills');
    expect(await screen.findByRole('tab', { name: 'Installed 1' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: 'Browse 8' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Search skills' }), 'research');
    // The chips count the shelf before the search.
    expect(screen.getByRole('button', { name: 'All 8' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Presets 2' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Yours 6' })).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: /^Install / })).toHaveLength(6);
    expect(screen.getByText('1–6 of 7')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Next skills' }));
    expect(screen.getAllByRole('button', { name: /^Install / })).toHaveLength(1);
    expect(screen.queryByText('Builder')).toBeNull();
    await userEvent.clear(screen.getByRole('textbox', { name: 'Search skills' }));
    await userEvent.click(screen.getByRole('tab', { name: 'Installed 1' }));
    expect(screen.getByRole('button', { name: 'Remove Installed one' })).toBeInTheDocument();
    expect(screen.queryByText('Builder')).toBeNull();
  });

  it.each([
    [
      'a Markdown file named by its heading',
      'notes.md',
      '## Research notes\nRead widely.',
      [
        {
          method: 'POST',
          path: '/skill-packs',
          body: { name: 'Research notes', instructions: '## Research notes\nRead widely.' },
        },
        { method: 'POST', path: `/skill-packs/new-1/assign/${OLVY}`, body: undefined },
      ],
      null,
    ],
    ['a JSON file without a name', 'b.json', '{"instructions":"x"}', [], 'That JSON has no "name".'],
  ])('uploads %s', async (_label, file, text, expected, alert) => {
    show('skills');
    await screen.findByRole('tab', { name: 'Installed 0' });
    const input = document.querySelector<HTMLInputElement>('input[data-skill-file]');
    await userEvent.upload(input!, new File([text], file));
    if (alert) expect(await screen.findByRole('alert')).toHaveTextContent(alert);
    await waitFor(() => expect(sent).toEqual(expected));
    expect(input!.value).toBe('');
  });
});
