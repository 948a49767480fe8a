import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { COMMS_KEYS } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { commsFakes, renderComms } from './comms-test-kit';

const ELM = { id: 'thread-elm', contact_name: 'Elm Prospect', contact_phone: '+16015551234', ai_enabled: true };
const OAK = { id: 'thread-oak', contact_name: 'Oak Tenant', contact_phone: '+13125550555', ai_enabled: false };
const ELM_MESSAGES = [
  {
    id: 'm1',
    direction: 'inbound',
    body: 'Is 12 Elm St still available?',
    status: 'received',
    sent_at: '2025-01-06T09:00:00',
    media_urls: [],
  },
  {
    id: 'm2',
    direction: 'inbound',
    body: '(media)',
    status: 'received',
    sent_at: '2025-01-06T09:01:00',
    media_urls: ['https://pics.test/front.jpg'],
  },
  {
    id: 'm3',
    direction: 'inbound',
    body: 'See attached',
    status: 'received',
    sent_at: '2025-01-06T09:02:00',
    media_urls: ['javascript:alert(1)'],
  },
];

type Answer = () => Response | Promise<Response>;

/** Serves the threads and messages; sends answer as the test queues them. */
function serveSms(threads: () => object[] = () => [ELM, OAK]) {
  const sent: { path: string; body: unknown }[] = [];
  const answers: Answer[] = [];
  cloud.use(
    http.get(at('/communications/sms/threads'), () => HttpResponse.json({ threads: threads() })),
    http.get(at('/communications/sms/threads/:id/messages'), ({ params }) =>
      HttpResponse.json({ messages: params.id === ELM.id ? ELM_MESSAGES : [] }),
    ),
    http.post(at('/communications/sms/:kind'), async ({ request, params }) => {
      sent.push({ path: String(params.kind), body: await request.json() });
      return (answers.shift() ?? (() => HttpResponse.json({ ok: true })))();
    }),
    http.patch(at('/communications/sms/threads/:id/ai'), async ({ request }) => {
      sent.push({ path: 'ai', body: await request.json() });
      return (answers.shift() ?? (() => HttpResponse.json({ ok: true })))();
    }),
  );
  return { sent, answers };
}

const handOff = (number: string, name = '') =>
  commsFakes({
    [COMMS_KEYS.tab]: 'sms',
    [COMMS_KEYS.number]: number,
    [COMMS_KEYS.name]: name,
    [COMMS_KEYS.callId]: '',
  });

describe('the SMS tab', () => {
  it('opens the thread of a handed-off number written another way, with its pictures and texts', async () => {
    serveSms();
    renderComms(handOff('(601) 555-1234'));
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    const log = within(thread).getByRole('log', { name: 'Messages' });
    await within(log).findByText('Is 12 Elm St still available?');
    expect([...log.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
      'https://pics.test/front.jpg',
    ]);
    expect(log).not.toHaveTextContent('(media)');
    expect(log).toHaveTextContent('See attached');
    expect(within(thread).getByRole('switch', { name: 'AI' })).toHaveAttribute('aria-checked', 'true');
  });

  it('starts composing to a handed-off number without a thread, named as handed off', async () => {
    serveSms();
    renderComms(handOff('+15125550100', 'Vendor Desk'));
    const composer = await screen.findByRole('region', { name: 'New Message' });
    expect(within(composer).getByPlaceholderText('Message Vendor Desk...')).toBeEnabled();
  });

  it('opens no thread for a typed "555", even though a thread ends in 555', async () => {
    serveSms();
    cloud.use(http.get(at('/modules/property_management/contacts'), () => HttpResponse.json({ contacts: [] })));
    const fakes = commsFakes({ [COMMS_KEYS.tab]: 'sms' });
    renderComms(fakes);
    await userEvent.click(await screen.findByRole('button', { name: 'New Message' }));
    expect(screen.getByPlaceholderText('Select a recipient first...')).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText('Enter phone number or search contacts...'), '555');
    expect(screen.getByRole('button', { name: /Send to 555/ })).toBeInTheDocument();
    await userEvent.type(screen.getByPlaceholderText('Enter phone number or search contacts...'), '{Enter}');
    const composer = screen.getByRole('region', { name: 'New Message' });
    expect(within(composer).getByPlaceholderText('Message 555...')).toBeEnabled();
    expect(screen.queryByRole('region', { name: 'Oak Tenant' })).not.toBeInTheDocument();
  });

  it('marks each of two quick sends by its own answer: the first sent, the second failed', async () => {
    const { sent, answers } = serveSms();
    let answerFirst: (r: Response) => void = () => undefined;
    answers.push(
      () => new Promise<Response>((resolve) => (answerFirst = resolve)),
      () => HttpResponse.json({ detail: 'Carrier refused.' }, { status: 502 }),
    );
    const fakes = handOff('+16015551234');
    renderComms(fakes);
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    const field = within(thread).getByPlaceholderText('Type a message...');
    fakes.clock.time = 1_000;
    await userEvent.type(field, 'First{Enter}');
    expect(field).toHaveValue('');
    fakes.clock.time = 2_000;
    await userEvent.type(field, 'Second{Enter}');
    await waitFor(() =>
      expect(sent.map((s) => s.body)).toEqual([
        { thread_id: 'thread-elm', body: 'First' },
        { thread_id: 'thread-elm', body: 'Second' },
      ]),
    );
    const log = within(thread).getByRole('log', { name: 'Messages' });
    const bubble = (text: string) => within(log).getByText(text).parentElement as HTMLElement;
    await waitFor(() => expect(bubble('Second')).not.toHaveTextContent('Sending...'));
    expect(bubble('First')).toHaveTextContent('Sending...');
    act(() => answerFirst(HttpResponse.json({ ok: true })));
    await waitFor(() => expect(bubble('First')).not.toHaveTextContent('Sending...'));
  });

  it('sends a first message to a new number, then opens the thread the cloud made', async () => {
    let threads: object[] = [ELM];
    const { sent } = serveSms(() => threads);
    cloud.use(http.get(at('/modules/property_management/contacts'), () => HttpResponse.json({ contacts: [] })));
    renderComms(commsFakes({ [COMMS_KEYS.tab]: 'sms' }));
    await userEvent.click(await screen.findByRole('button', { name: 'New Message' }));
    await userEvent.type(screen.getByPlaceholderText('Enter phone number or search contacts...'), '+13125550555');
    await userEvent.click(screen.getByRole('button', { name: /Send to \+13125550555/ }));
    threads = [ELM, OAK];
    await userEvent.type(screen.getByPlaceholderText('Message +13125550555...'), 'Hello there{Enter}');
    expect(await screen.findByRole('region', { name: 'Oak Tenant' })).toBeInTheDocument();
    expect(sent).toEqual([
      { path: 'send-new', body: { to_number: '+13125550555', body: 'Hello there', contact_name: '' } },
    ]);
  });

  it('switches the AI to the opposite value on success, and leaves it on failure', async () => {
    const { sent, answers } = serveSms();
    renderComms(handOff('+16015551234'));
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    const aiSwitch = within(thread).getByRole('switch', { name: 'AI' });
    answers.push(() => HttpResponse.json({ detail: 'no' }, { status: 500 }));
    await userEvent.click(aiSwitch);
    await waitFor(() => expect(sent).toEqual([{ path: 'ai', body: { ai_enabled: false } }]));
    expect(aiSwitch).toHaveAttribute('aria-checked', 'true');
    await userEvent.click(aiSwitch);
    await waitFor(() => expect(aiSwitch).toHaveAttribute('aria-checked', 'false'));
    const line = within(screen.getByRole('list', { name: 'Threads' })).getByRole('button', { name: /Elm Prospect/ });
    expect(line).not.toHaveTextContent('AI');
  });

  it('says a failed thread read failed', async () => {
    cloud.use(
      http.get(at('/communications/sms/threads'), () => HttpResponse.json({ detail: 'SMS is down.' }, { status: 503 })),
    );
    renderComms(commsFakes({ [COMMS_KEYS.tab]: 'sms' }));
    expect(await screen.findByText('SMS is down.')).toBeInTheDocument();
  });

  it('suggests recent threads at once and, 200 ms after the last key, contacts with a phone not already listed', async () => {
    serveSms();
    const searched: string[] = [];
    let failContacts = false;
    cloud.use(
      http.get(at('/modules/property_management/contacts'), ({ request }) => {
        searched.push(new URL(request.url).search);
        if (failContacts) return HttpResponse.json({}, { status: 500 });
        return HttpResponse.json({
          contacts: [
            { id: 'c1', name: 'Oak Tenant', phone: '+13125550555', contact_type: 'tenant' },
            { id: 'c2', name: 'Oak Owner', phone: '+15125550999', contact_type: 'owner' },
            { id: 'c3', name: 'Oak Notes', phone: '', contact_type: 'vendor' },
          ],
        });
      }),
    );
    const fakes = commsFakes({ [COMMS_KEYS.tab]: 'sms' });
    renderComms(fakes);
    await userEvent.click(await screen.findByRole('button', { name: 'New Message' }));
    expect(screen.getByText('Type a phone number or search by name')).toBeInTheDocument();
    const field = screen.getByPlaceholderText('Enter phone number or search contacts...');
    await userEvent.type(field, 'o');
    expect(screen.queryByRole('list', { name: 'Recipients' })).not.toBeInTheDocument();
    await userEvent.type(field, 'a');
    const list = screen.getByRole('list', { name: 'Recipients' });
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Oak Tenant+13125550555 · recent']);
    act(() => fakes.clock.advance(199));
    expect(searched).toEqual([]);
    act(() => fakes.clock.advance(1));
    await waitFor(() => expect(within(list).getAllByRole('button')).toHaveLength(2));
    expect(searched).toEqual(['?search=oa&limit=10']);
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Oak Tenant+13125550555 · recent', 'Oak Owner+15125550999 · owner']);
    failContacts = true;
    await userEvent.type(field, 'k');
    act(() => fakes.clock.advance(200));
    await waitFor(() => expect(searched).toHaveLength(2));
    expect(within(screen.getByRole('list', { name: 'Recipients' })).getAllByRole('button')).toHaveLength(1);
    await userEvent.click(
      within(screen.getByRole('list', { name: 'Recipients' })).getByRole('button', { name: /Oak Tenant/ }),
    );
    expect(await screen.findByRole('region', { name: 'Oak Tenant' })).toBeInTheDocument();
  });
});
