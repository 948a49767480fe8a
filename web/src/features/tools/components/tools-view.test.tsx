import { QueryClientProvider } from '@tanstack/react-query';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { createQueryClient } from '../../../lib/query-client';
import { useNotificationStore } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { JS_SCRIPT_TEMPLATE } from '../hooks/script-rules';
import { ToolsView } from './tools-view';

function show(clock = new ManualClock()) {
  const client = createQueryClient();
  client.setDefaultOptions({ queries: { retry: false, staleTime: 5_000 } });
  render(
    <QueryClientProvider client={client}>
      <ToolsView clock={clock} />
    </QueryClientProvider>,
  );
  return clock;
}

/** Records every request of `method` to `path`, with its JSON body. */
function record(method: 'post' | 'patch' | 'delete', path: string, answer: (body: unknown) => Response) {
  const seen: { url: string; body: unknown }[] = [];
  cloud.use(
    http[method](at(path), async ({ request }) => {
      const text = await request.text();
      const body = text ? JSON.parse(text) : undefined;
      seen.push({ url: request.url, body });
      return answer(body);
    }),
  );
  return seen;
}

const focusReports = () => {
  const paths: string[] = [];
  cloud.use(
    http.post(at('/active-context/update'), async ({ request }) => {
      paths.push(((await request.json()) as { focus_path: string }).focus_path);
      return HttpResponse.json({ ok: true });
    }),
  );
  return paths;
};

const tools = {
  functions: [
    {
      id: 'f1',
      name: 'Rent check',
      description: 'Looks up rent',
      code_language: 'python',
      status: 'active',
      run_count: 4,
    },
    { id: 'f2', name: 'Greeter', code_language: 'javascript', code_source: 'x', status: 'paused' },
  ],
  webhooks: {
    webhooks: [
      { id: 'w1', name: 'Inbox', direction: 'inbound', status: 'active' },
      {
        id: 'h1',
        name: 'Weather',
        direction: 'outbound',
        http_method: 'POST',
        url_pattern: 'https://api.weather.test/v1/forecast/today',
        status: 'draft',
      },
    ],
  },
};

function withTools() {
  cloud.use(
    http.get(at('/functions'), () => HttpResponse.json(tools.functions)),
    http.get(at('/webhook-integrations'), () => HttpResponse.json(tools.webhooks)),
  );
}

const card = (name: string) => screen.getByRole('button', { name });

describe('the tools view', () => {
  it('shows the tiers with its own defaults, and a toggle sends only that key and reads again', async () => {
    let stored: Record<string, boolean> = { tier2_auto: false };
    let reads = 0;
    cloud.use(
      http.get(at('/user/tool-approval-config'), () => {
        reads += 1;
        return HttpResponse.json(stored);
      }),
    );
    const patches = record('patch', '/user/tool-approval-config', (body) => {
      stored = { ...stored, ...(body as Record<string, boolean>) };
      return HttpResponse.json(stored);
    });
    show();
    const tier3 = await screen.findByRole('switch', { name: 'Send, Delete & Execute' });
    await waitFor(() => expect(tier3).toBeEnabled());
    expect(screen.getByRole('switch', { name: 'Core Actions' })).toHaveAttribute('aria-checked', 'true');
    expect(screen.getByRole('switch', { name: 'Integration Creates' })).toHaveTextContent('OFF');
    expect(tier3).toHaveTextContent('OFF');
    expect(screen.queryByText(/Companions can send messages/)).not.toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'My Tools' })).not.toBeInTheDocument();

    await userEvent.click(tier3);
    await waitFor(() => expect(tier3).toHaveAttribute('aria-checked', 'true'));
    expect(patches.map((p) => p.body)).toEqual([{ tier3_auto: true }]);
    expect(reads).toBe(2);
    expect(
      screen.getByText(
        'Companions can send messages, delete records, and run scripts without asking. Review actions in the Audit Log above.',
      ),
    ).toBeInTheDocument();
  });

  it('says a failed read of the tiers and keeps the switches off-limits', async () => {
    cloud.use(
      http.get(at('/user/tool-approval-config'), () =>
        HttpResponse.json({ detail: 'Config is down.' }, { status: 503 }),
      ),
    );
    show();
    expect(await screen.findByText('Config is down.')).toBeInTheDocument();
    for (const name of ['Core Actions', 'Integration Creates', 'Send, Delete & Execute']) {
      expect(screen.getByRole('switch', { name })).toBeDisabled();
    }
  });

  it('lists scripts then webhooks, each card saying what it is', async () => {
    withTools();
    show();
    await screen.findByRole('heading', { name: 'My Tools' });
    const names = within(screen.getByRole('region', { name: 'My Tools' }))
      .getAllByRole('button')
      .filter((button) => button.getAttribute('tabindex') === '0')
      .map((button) => button.getAttribute('aria-label'));
    expect(names).toEqual(['Rent check', 'Greeter', 'Inbox', 'Weather']);
    expect(within(card('Rent check')).getByText('Python script · Looks up rent')).toBeInTheDocument();
    expect(within(card('Rent check')).getByText('4 runs')).toBeInTheDocument();
    expect(within(card('Rent check')).getByRole('button', { name: 'Pause' })).toBeInTheDocument();
    expect(within(card('Greeter')).getByRole('button', { name: 'Activate' })).toBeInTheDocument();
    expect(within(card('Inbox')).getByText('Inbound webhook')).toBeInTheDocument();
    expect(within(card('Inbox')).getByText('Click to edit')).toBeInTheDocument();
    expect(within(card('Weather')).getByText('POST request')).toBeInTheDocument();
    expect(within(card('Weather')).getByText('https://api.weather.test/v1/fo...')).toBeInTheDocument();
  });

  it('deletes at once without opening the card, and a paused script is activated, not paused', async () => {
    withTools();
    const deletes = record('delete', '/functions/:id', () => new HttpResponse(null, { status: 204 }));
    const hookDeletes = record('delete', '/webhook-integrations/:id', () => new HttpResponse(null, { status: 204 }));
    const activations = record('post', '/functions/:id/activate', () => HttpResponse.json({ ok: true }));
    const pauses = record('post', '/functions/:id/pause', () => HttpResponse.json({ ok: true }));
    show();
    await screen.findByRole('heading', { name: 'My Tools' });
    await userEvent.click(within(card('Greeter')).getByRole('button', { name: 'Delete' }));
    await userEvent.click(within(card('Weather')).getByRole('button', { name: 'Delete' }));
    await userEvent.click(within(card('Greeter')).getByRole('button', { name: 'Activate' }));
    await waitFor(() => expect(activations).toHaveLength(1));
    expect(deletes.map((d) => d.url)).toEqual([at('/functions/f2')]);
    expect(hookDeletes.map((d) => d.url)).toEqual([at('/webhook-integrations/h1')]);
    expect(activations[0]?.url).toBe(at('/functions/f2/activate'));
    expect(pauses).toEqual([]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('copies the inbound address without opening the card, "Copied!" for 2 s', async () => {
    withTools();
    const user = userEvent.setup();
    const clock = show();
    await screen.findByRole('heading', { name: 'My Tools' });
    const url = at('/webhooks/incoming/w1');
    expect(within(card('Inbox')).getByText(url)).toBeInTheDocument();
    await user.click(within(card('Inbox')).getByTitle('Copy the address'));
    await waitFor(async () => expect(await navigator.clipboard.readText()).toBe(url));
    expect(within(card('Inbox')).getByText('Copied!')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    act(() => clock.advance(1_999));
    expect(within(card('Inbox')).getByText('Copied!')).toBeInTheDocument();
    act(() => clock.advance(1));
    expect(within(card('Inbox')).queryByText('Copied!')).not.toBeInTheDocument();
  });

  it('says a failed list read where the tools would be', async () => {
    cloud.use(
      http.get(at('/functions'), () => HttpResponse.json({ detail: 'Scripts are unavailable.' }, { status: 503 })),
    );
    show();
    expect(await screen.findByRole('alert')).toHaveTextContent('Scripts are unavailable.');
    expect(screen.queryByRole('heading', { name: 'My Tools' })).not.toBeInTheDocument();
  });

  it('creates a script with the create body, then closes the editor and reads the list again', async () => {
    let listed: object[] = [];
    cloud.use(http.get(at('/functions'), () => HttpResponse.json(listed)));
    const creates = record('post', '/functions', (body) => {
      listed = [{ ...(body as object), id: 'f9', code_language: 'javascript', status: 'active' }];
      return HttpResponse.json(listed[0] ?? null, { status: 201 });
    });
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Write Script/ }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Script name' }), 'Hello{Enter}');
    await userEvent.keyboard('{Control>}s{/Control}');
    await waitFor(() => expect(creates).toHaveLength(1));
    expect(creates[0]?.body).toEqual({
      name: 'Hello',
      description: '',
      function_type: 'code',
      code_source: JS_SCRIPT_TEMPLATE,
      language: 'javascript',
    });
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Script editor' })).not.toBeInTheDocument());
    expect(await screen.findByText('JS script')).toBeInTheDocument();
  });

  it('updates an edited script with the update body', async () => {
    withTools();
    const updates = record('patch', '/functions/:id', (body) => HttpResponse.json(body as object));
    show();
    await userEvent.click(await screen.findByRole('button', { name: 'Rent check' }));
    const name = screen.getByRole('textbox', { name: 'Script name' });
    await userEvent.clear(name);
    await userEvent.type(name, 'Rent');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(updates).toHaveLength(1));
    expect(updates[0]).toEqual({
      url: at('/functions/f1'),
      body: { name: 'Rent', description: 'Looks up rent', code_source: '', code_language: 'python' },
    });
  });

  it('a failed create keeps the editor open with its name and raises the notice', async () => {
    record('post', '/functions', () => HttpResponse.json({ detail: 'no' }, { status: 500 }));
    show();
    await userEvent.click(await screen.findByRole('button', { name: /Write Script/ }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Script name' }), 'Hello');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
        "Couldn't create the script. Nothing was changed — try again.",
      ),
    );
    expect(screen.getByRole('textbox', { name: 'Script name' })).toHaveValue('Hello');
    expect(screen.queryByText('Saved')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();
  });

  it.each([
    ['creates a webhook', 'Webhook', 'Webhook name', 'post', '/webhook-integrations', "Couldn't create the webhook."],
    ['saves a webhook', 'Inbox', 'Webhook name', 'patch', '/webhook-integrations/:id', "Couldn't save the webhook."],
  ] as const)('%s and says a failure with its own phrase', async (_case, open, field, method, path, phrase) => {
    withTools();
    const writes = record(method, path, () => HttpResponse.json({ detail: 'no' }, { status: 500 }));
    show();
    await screen.findByRole('heading', { name: 'My Tools' });
    await userEvent.click(screen.getByRole('button', { name: new RegExp(`^${open}`) }));
    const name = screen.getByPlaceholderText(field);
    await userEvent.clear(name);
    await userEvent.type(name, 'Hook');
    await userEvent.click(
      within(screen.getByRole('dialog')).getByRole('button', { name: /Create Webhook|Save Changes/ }),
    );
    await waitFor(() =>
      expect(useNotificationStore.getState().notifications[0]?.summary).toBe(
        `${phrase} Nothing was changed — try again.`,
      ),
    );
    expect(writes[0]?.body).toMatchObject({ name: 'Hook', direction: 'inbound' });
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('reports where the user is as editors open and close', async () => {
    withTools();
    const paths = focusReports();
    show();
    await screen.findByRole('heading', { name: 'My Tools' });
    await userEvent.click(card('Inbox'));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    await userEvent.click(screen.getByRole('button', { name: /HTTP Request/ }));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Close' }));
    await userEvent.click(screen.getByRole('button', { name: /Write Script/ }));
    await userEvent.keyboard('{Escape}');
    await waitFor(() =>
      expect(paths).toEqual([
        'Tools — browsing tools & automations',
        'Tools — creating a webhook tool',
        'Tools — browsing tools & automations',
        'Tools — creating an HTTP request tool',
        'Tools — browsing tools & automations',
        'Tools — editing a custom script',
        'Tools — browsing tools & automations',
      ]),
    );
  });
});
