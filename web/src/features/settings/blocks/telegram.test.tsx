import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { queryClient } from '../../../lib/query-client';
import { at, cloud } from '../../../test/cloud';
import { statusWord, type TelegramConnection } from '../api/telegram';
import { TelegramBlock } from './telegram';

const HELPERS = [
  { id: 'olvy', name: 'Olvy', agent_type: 'orchestrator' },
  { id: 'juno', name: 'Juno', agent_type: 'companion' },
  { id: 'scout', name: 'Scout', agent_type: 'bot' },
];

const connection = (fields: Partial<TelegramConnection> = {}): TelegramConnection => ({
  id: 'b1',
  helper_id: 'olvy',
  helper_name: 'Olvy',
  bot_username: 'olvy_bot',
  status: 'active',
  chat_id_verified: true,
  last_message_at: null,
  ...fields,
});

let bots: TelegramConnection[];
let added: URLSearchParams[];

beforeEach(() => {
  queryClient.clear();
  bots = [];
  added = [];
  cloud.use(
    http.get(at('/helpers'), () => HttpResponse.json(HELPERS)),
    http.get(at('/integrations/telegram/bots'), () => HttpResponse.json({ bots })),
    http.post(at('/integrations/telegram/bots'), ({ request }) => {
      const query = new URL(request.url).searchParams;
      added.push(query);
      const made = connection({ id: `b${bots.length + 1}`, helper_id: query.get('helper_id')!, helper_name: 'Olvy' });
      bots = [...bots, made];
      return HttpResponse.json(made, { status: 201 });
    }),
  );
});

const renderBlock = () =>
  render(
    <QueryClientProvider client={queryClient}>
      <TelegramBlock />
    </QueryClientProvider>,
  );

// The first render loads the block's modules, which is slow on a busy machine.
describe('Telegram connections', { timeout: 15_000 }, () => {
  it.each([
    ['active', 'Active'],
    ['paused', 'Paused'],
    ['error', 'Needs attention'],
    ['pending_setup', 'Finishing setup'],
    ['awaiting_verification', 'Waiting for your first message'],
    ['migrating', 'migrating'],
  ])('reads the status %s as "%s"', (status, word) => {
    expect(statusWord(status)).toBe(word);
  });

  it('connects the first companion with the key and chat id in the query, then shows the card', async () => {
    renderBlock();
    expect(screen.getByText('Checking your connections…')).toBeInTheDocument();
    expect(
      await screen.findByText('No phone connection yet — connect Olvy to Telegram to talk to her from anywhere.'),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Connect Telegram/ }));
    const form = screen.getByRole('region', { name: 'Connect Olvy to Telegram' });
    const who = within(form).getByRole('combobox', { name: 'Who' });
    expect([...who.querySelectorAll('option')].map((option) => option.textContent)).toEqual(['Olvy', 'Juno']);
    expect(within(form).getByRole('button', { name: 'Connect' })).toBeDisabled();
    await userEvent.type(within(form).getByLabelText('Telegram key'), '123:abc');
    await userEvent.type(within(form).getByLabelText('Telegram chat ID'), '42');
    await userEvent.click(within(form).getByRole('button', { name: 'Connect' }));

    expect(await screen.findByText('@olvy_bot')).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Connect Olvy to Telegram' })).toBeNull();
    expect(added.map((query) => Object.fromEntries(query))).toEqual([
      { helper_id: 'olvy', bot_token: '123:abc', chat_id: '42' },
    ]);
    expect(screen.getByText('Active · chat verified')).toBeInTheDocument();
  });

  it('shows the cloud detail of a refused connect, else its own sentence', async () => {
    renderBlock();
    await userEvent.click(await screen.findByRole('button', { name: /Connect Telegram/ }));
    await userEvent.type(screen.getByLabelText('Telegram key'), 'bad');
    for (const [body, text] of [
      [{ detail: 'That key was revoked.' }, 'That key was revoked.'],
      [{}, "Couldn't connect that — check the key and try again."],
    ] as const) {
      cloud.use(
        http.post(at('/integrations/telegram/bots'), () => HttpResponse.json(body, { status: 400 }), { once: true }),
      );
      await userEvent.click(screen.getByRole('button', { name: 'Connect' }));
      await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(text));
    }
    expect(screen.getByLabelText('Telegram key')).toHaveValue('bad');
  });

  it.each([
    [{ status: 'failed', message: 'Bot blocked' }, 'Bot blocked'],
    [{ status: 'failed' }, "The test message didn't go through."],
  ])('shows a test answered %j as "%s", and a sent test clears it', async (answer, text) => {
    bots = [connection()];
    cloud.use(http.post(at('/integrations/telegram/bots/b1/test'), () => HttpResponse.json(answer), { once: true }));
    renderBlock();
    await userEvent.click(await screen.findByRole('button', { name: /Test/ }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);

    cloud.use(http.post(at('/integrations/telegram/bots/b1/test'), () => HttpResponse.json({ status: 'test_sent' })));
    await userEvent.click(screen.getByRole('button', { name: /Test/ }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Dismiss' }).closest('[inert]')).not.toBeNull());
  });

  it('hides "Connect Telegram" once every companion is connected and says so', async () => {
    bots = [connection(), connection({ id: 'b2', helper_id: 'juno', helper_name: 'Juno', status: 'error' })];
    renderBlock();
    expect(await screen.findByText('Olvy is reachable from your phone')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Connect Telegram/ })).toBeNull();
    expect(screen.getByText('Needs attention · chat verified')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: "Remove Juno's Telegram connection" })).toBeInTheDocument();
  });

  it('pauses through the status in the query, and a refused change says so', async () => {
    bots = [connection()];
    let patched: string | null = null;
    cloud.use(
      http.patch(at('/integrations/telegram/bots/b1'), ({ request }) => {
        patched = new URL(request.url).searchParams.get('status');
        return HttpResponse.json({}, { status: 500 });
      }),
    );
    renderBlock();
    await userEvent.click(await screen.findByRole('button', { name: 'Pause' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Couldn't change that — it's unchanged.");
    expect(patched).toBe('paused');
  });

  it('says when the connections cannot be read', async () => {
    cloud.use(http.get(at('/integrations/telegram/bots'), () => HttpResponse.json({}, { status: 500 })));
    renderBlock();
    expect(await screen.findByText("Couldn't load your Telegram connections.")).toBeInTheDocument();
  });
});
