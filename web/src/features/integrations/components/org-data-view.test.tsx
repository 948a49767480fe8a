import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { OrgDataView } from './org-data-view';

const source = (id: string, label: string) => ({ id, label, source_type: 'propertyware', sync_status: 'idle' });

function show(clock = new ManualClock()) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false } });
  render(
    <QueryClientProvider client={client}>
      <OrgDataView clock={clock} />
    </QueryClientProvider>,
  );
  return clock;
}

function withData(sources: object[], records: (url: URL) => Promise<object[]> | object[] = () => []) {
  const asked: string[] = [];
  cloud.use(
    http.get(at('/org-data/sources'), () => HttpResponse.json({ sources })),
    http.get(at('/org-data/record-types'), () =>
      HttpResponse.json({
        types: [
          { type: 'property', count: 2 },
          { type: 'lease', count: 1 },
        ],
      }),
    ),
    http.get(at('/org-data/records'), async ({ request }) => {
      const url = new URL(request.url);
      asked.push(url.search);
      return HttpResponse.json({ records: await records(url) });
    }),
  );
  return asked;
}

describe('the organization data view', () => {
  it.each([
    [[source('s1', 'Main Portfolio')], '1 source connected'],
    [[source('s1', 'Main Portfolio'), source('s2', 'Books')], '2 sources connected'],
    [[], 'Connect a data source to get started'],
  ])('says how many sources are connected (%#)', async (sources, line) => {
    withData(sources);
    show();
    expect(await screen.findByText(line)).toBeInTheDocument();
  });

  it('lists types with a plain "s", and shows a record with objects as JSON and a missing value as a dash', async () => {
    withData([source('s1', 'Main Portfolio')], () => [
      {
        id: 'r1',
        record_type: 'property',
        display_name: 'Elm Court',
        data: { manager: { name: 'Grace' }, units: null },
      },
    ]);
    show();
    expect(await screen.findByRole('button', { name: /propertys/ })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /All Records/ }));
    await userEvent.click(await screen.findByRole('button', { name: /Elm Court/ }));
    const detail = screen.getByRole('complementary', { name: 'Elm Court' });
    expect(within(detail).getByText('{"name":"Grace"}')).toBeInTheDocument();
    expect(within(detail).getByText('—')).toBeInTheDocument();
  });

  it('searches all types with the text encoded, and keeps the newest search when answers arrive out of order', async () => {
    let releaseFirst = () => {};
    const firstHeld = new Promise<void>((resolve) => (releaseFirst = resolve));
    const answered: string[] = [];
    const asked = withData([source('s1', 'Main Portfolio')], async (url) => {
      const search = url.searchParams.get('search') ?? '';
      if (search === 'a') await firstHeld;
      answered.push(search);
      return [{ id: search, record_type: 'property', display_name: `Found ${search}` }];
    });
    show();
    await screen.findByText('1 source connected');
    await userEvent.type(screen.getByRole('textbox', { name: 'Search records' }), 'a&b');
    expect(await screen.findByText('Found a&b')).toBeInTheDocument();
    releaseFirst();
    await waitFor(() => expect(answered).toContain('a'));
    expect(screen.getByText('Found a&b')).toBeInTheDocument();
    expect(screen.queryByText('Found a')).not.toBeInTheDocument();
    expect(asked).toContain('?limit=100&search=a%26b');
  });

  it('disables only the syncing source, and reads everything again 3 s later', async () => {
    const asked = withData([source('s1', 'Main Portfolio'), source('s2', 'Books')]);
    const syncs: string[] = [];
    cloud.use(
      http.post(at('/org-data/sources/:id/sync'), ({ params }) => {
        syncs.push(String(params.id));
        return HttpResponse.json({ ok: true });
      }),
    );
    const clock = show();
    const main = await screen.findByRole('button', { name: 'Sync Main Portfolio' });
    await userEvent.click(main);
    expect(main).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Sync Books' })).toBeEnabled();
    await waitFor(() => expect(syncs).toEqual(['s1']));
    act(() => clock.advance(3_000));
    expect(main).toBeEnabled();
    await waitFor(() => expect(asked).toEqual(['?limit=100']));
  });

  it('keeps the form and its label when the cloud refuses the key', async () => {
    withData([]);
    cloud.use(
      http.post(at('/org-data/sources'), () =>
        HttpResponse.json({ detail: 'The API key was not accepted.' }, { status: 400 }),
      ),
    );
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Add Source/ }));
    const form = screen.getByRole('region', { name: 'Connect Data Source' });
    const connect = within(form).getByRole('button', { name: 'Connect' });
    await userEvent.type(within(form).getByLabelText('Label'), 'North');
    expect(connect).toBeDisabled();
    await userEvent.type(within(form).getByLabelText('API Key'), 'wrong');
    await userEvent.click(connect);
    expect(await within(form).findByText('The API key was not accepted.')).toBeInTheDocument();
    expect(within(form).getByLabelText('Label')).toHaveValue('North');
  });
});
