// The Library page against msw: totals, the three lists, the report record and "Load more".
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { libraryOverviewQuery } from '../../../lib/cloud/library-overview';
import { at, cloud } from '../../../test/cloud';
import { LibraryView, type LibraryEntryView } from './library-view';

const NOW = Date.parse('2030-04-20T10:00:00Z');
const clock = { now: () => NOW, setTimeout, clearTimeout };
const EntryView: LibraryEntryView = ({ entryId }) => <p>entry {entryId}</p>;

const artifact = (n: number, fields: Record<string, unknown> = {}) => ({
  id: `a${n}`,
  title: `file-${n}.md`,
  artifact_type: 'file',
  size_bytes: 2048,
  updated_at: '2030-04-20T09:00:00Z',
  ...fields,
});

type Lists = Record<'artifacts' | 'reports' | 'uploads', unknown[]>;
let lists: Lists;
let reads: Array<{ list: string; limit: string | null; offset: string | null }>;

beforeEach(() => {
  reads = [];
  lists = { artifacts: [], reports: [], uploads: [] };
  cloud.use(
    http.get(at('/library/overview'), () =>
      HttpResponse.json({ artifacts: { total: 41 }, reports: { total: 2 }, uploads: { total: 0 } }),
    ),
    ...(['artifacts', 'reports', 'uploads'] as const).map((list) =>
      http.get(at(`/library/${list}`), ({ request }) => {
        const query = new URL(request.url).searchParams;
        reads.push({ list, limit: query.get('limit'), offset: query.get('offset') });
        return HttpResponse.json(lists[list]);
      }),
    ),
    http.get(at('/library/artifacts/:id'), ({ params }) =>
      HttpResponse.json(artifact(Number(String(params.id).slice(1)), { title: 'chart.png', size_bytes: 4096 })),
    ),
  );
});

function show(
  entryId: string | null = null,
  client = new QueryClient({ defaultOptions: { queries: { retry: false } } }),
) {
  const onOpenEntry = vi.fn();
  const onCloseEntry = vi.fn();
  render(
    <QueryClientProvider client={client}>
      <LibraryView
        entryId={entryId}
        onOpenEntry={onOpenEntry}
        onCloseEntry={onCloseEntry}
        EntryView={EntryView}
        clock={clock}
      />
    </QueryClientProvider>,
  );
  return { onOpenEntry, onCloseEntry };
}

const nav = () => within(screen.getByRole('navigation', { name: 'Library' }));

describe('the Library', () => {
  it('lists the sections with their totals, and says when a list is empty', async () => {
    show();
    expect(await nav().findByRole('button', { name: 'Artifacts 41' })).toBeInTheDocument();
    expect(nav().getByRole('button', { name: 'Reports 2' })).toBeInTheDocument();
    expect(
      await screen.findByText(
        'Nothing built yet. Documents, notes, files, and other things your companions make will show up here as they finish work.',
      ),
    ).toBeInTheDocument();
    await userEvent.click(nav().getByRole('button', { name: /^Uploads/ }));
    expect(
      await screen.findByText(
        'Nothing uploaded yet. Real files you hand your companions — photos, documents, anything worth keeping — are filed here.',
      ),
    ).toBeInTheDocument();
    await userEvent.click(nav().getByRole('button', { name: /^Reports/ }));
    expect(
      await screen.findByText(
        'Nothing filed yet. Every task a companion runs generates a report here — what was asked, what was done, and what it cost.',
      ),
    ).toBeInTheDocument();
  });

  it('shows the totals when another view read the overview first, from the one cached answer', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    // The companions' HUD reads the same overview, keeping parts the Library does not show.
    await client.fetchQuery(libraryOverviewQuery);
    show(null, client);
    expect(await nav().findByRole('button', { name: 'Artifacts 41' })).toBeInTheDocument();
    expect(nav().getByRole('button', { name: 'Uploads 0' })).toBeInTheDocument();
  });

  it('shows "Load more" under exactly a page, reads from offset 0 with a larger limit, and hides it when no more came', async () => {
    lists.artifacts = Array.from({ length: 40 }, (_, n) => artifact(n));
    show();
    await screen.findByText('40 shown');
    await userEvent.click(screen.getByRole('button', { name: 'Load more' }));
    expect(await screen.findByText('file-0.md')).toBeInTheDocument();
    await act(async () => {
      await vi.waitFor(() => expect(screen.queryByRole('button', { name: /Load more|Loading…/ })).toBeNull());
    });
    expect(reads.filter((read) => read.list === 'artifacts')).toEqual([
      { list: 'artifacts', limit: '40', offset: '0' },
      { list: 'artifacts', limit: '80', offset: '0' },
    ]);
    expect(screen.getByText('40 shown')).toBeInTheDocument();
  });

  it('shows no "Load more" under a short list', async () => {
    lists.artifacts = Array.from({ length: 39 }, (_, n) => artifact(n));
    show();
    await screen.findByText('39 shown');
    expect(screen.queryByRole('button', { name: 'Load more' })).toBeNull();
  });

  it('opens an entry inside the Library and any other artifact in the window', async () => {
    lists.artifacts = [
      artifact(1, {
        artifact_type: 'knowledge_entry',
        title: 'Launch brief',
        word_count: 120,
        report_ids: ['r1', 'r2'],
      }),
      artifact(2, { title: 'notes.txt', report_ids: ['r1'] }),
    ];
    const opened: unknown[] = [];
    const listen = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener('olvy-artifact-open', listen);
    const { onOpenEntry } = show();
    const brief = await screen.findByRole('button', { name: /Launch brief/ });
    expect(brief).toHaveTextContent('120 words · 1h ago');
    expect(brief).toHaveTextContent('in 2 reports');
    const notes = screen.getByRole('button', { name: /notes\.txt/ });
    expect(notes).toHaveTextContent('2 KB · 1h ago');
    expect(notes).not.toHaveTextContent('reports');
    await userEvent.click(brief);
    expect(onOpenEntry).toHaveBeenCalledWith('a1');
    await userEvent.click(notes);
    expect(opened).toEqual([{ artifactId: 'a2' }]);
    window.removeEventListener('olvy-artifact-open', listen);
  });

  it('shows the open entry with "Back to Library", and a section choice closes it', async () => {
    const { onCloseEntry } = show('e1');
    expect(screen.getByText('entry e1')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Back to Library' }));
    expect(onCloseEntry).toHaveBeenCalledTimes(1);
    await userEvent.click(nav().getByRole('button', { name: /^Reports/ }));
    expect(onCloseEntry).toHaveBeenCalledTimes(2);
  });

  it('says when a list cannot be read, and "Retry" reads it again', async () => {
    let fail = true;
    cloud.use(
      http.get(at('/library/uploads'), () =>
        fail
          ? HttpResponse.json({ detail: 'down' }, { status: 503 })
          : HttpResponse.json([{ id: 'u1', name: 'tide.csv', source: 'local_computer', size_bytes: 1536 }]),
      ),
    );
    show();
    await userEvent.click(nav().getByRole('button', { name: /^Uploads/ }));
    expect(await screen.findByText("Couldn't load uploads.")).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('Local · 1.5 KB')).toBeInTheDocument();
  });

  it.each([
    ['infected', true],
    ['scan_failed', true],
    ['scanning', true],
    ['clean', false],
  ])('an upload whose scan status is %s has a badge: %s', async (status, badged) => {
    lists.uploads = [{ id: 'u1', name: 'tide.csv', source: 'drive', size_bytes: 10, scan_status: status }];
    show();
    await userEvent.click(nav().getByRole('button', { name: /^Uploads/ }));
    const row = await screen.findByRole('button', { name: /tide\.csv/ });
    expect(row).toHaveTextContent('Drive · 10 B');
    expect(within(row).queryByText(status) !== null).toBe(badged);
  });
});

describe('the work reports', () => {
  beforeEach(() => {
    lists.reports = [
      {
        id: 'r1',
        what_was_asked: 'Plan the crossing',
        kind: 'task',
        is_open: false,
        created_at: '2030-04-20T07:00:00Z',
        finalized_at: '2030-04-20T08:00:00Z',
        cost_credits: 1.256,
        time_saved_seconds: 3660,
        tasks: [
          {
            id: 't1',
            helper_name: 'Juno',
            cost_credits: 1,
            what_was_done: 'Read the tides',
            tools_used: ['web_search'],
            artifact_ids: ['a7'],
          },
          { id: 't2', helper_name: 'Pax', cost_credits: 0.256, is_open: true, artifact_ids: ['a7'] },
        ],
      },
      { id: 'r2', what_was_asked: '', kind: 'chat', is_open: true, created_at: '2030-04-20T09:00:00Z', tasks: [] },
    ];
  });

  it('lists each report and shows the selected one in full', async () => {
    const opened: unknown[] = [];
    const listen = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener('olvy-artifact-open', listen);
    show();
    await userEvent.click(nav().getByRole('button', { name: /^Reports/ }));
    expect(await screen.findByText('Select a report to see the full record.')).toBeInTheDocument();
    const row = screen.getByRole('button', { name: /Plan the crossing/ });
    expect(row).toHaveTextContent('Juno, Pax');
    expect(row).toHaveTextContent('2 tasks');
    expect(row).toHaveTextContent('2h ago');
    expect(row).toHaveTextContent('1.26');
    expect(row).toHaveTextContent('1h 1m');
    await userEvent.click(row);
    const record = screen.getByRole('article', { name: 'Report record' });
    expect(within(record).getByText('Done')).toBeInTheDocument();
    expect(within(record).getByText('2 tasks')).toBeInTheDocument();
    expect(within(record).getByText('Web Search')).toBeInTheDocument();
    expect(within(record).getByText('Running')).toBeInTheDocument();
    expect(within(record).getByText(/^Filed Apr 20, .+ · finalized Apr 20, /)).toBeInTheDocument();
    // Both chips show the one artifact, read once.
    const chips = await within(record).findAllByRole('button', { name: 'chart.png · 4 KB' });
    await userEvent.click(chips[1]!);
    expect(opened).toEqual([{ artifactId: 'a7', companionName: 'Pax' }]);
    window.removeEventListener('olvy-artifact-open', listen);
  });

  it('a report without tasks is by "Olvy", "Not started yet." under "Done"', async () => {
    show();
    await userEvent.click(nav().getByRole('button', { name: /^Reports/ }));
    const row = await screen.findByRole('button', { name: /^—/ });
    expect(row).toHaveTextContent('Olvy');
    expect(row).toHaveTextContent('Running');
    await userEvent.click(row);
    const record = screen.getByRole('article', { name: 'Report record' });
    expect(within(record).getByText('Not started yet.')).toBeInTheDocument();
    expect(within(record).getByRole('heading', { name: 'Done' })).toBeInTheDocument();
  });
});
