import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { COMMS_KEYS } from '../../../lib/page/navigate';
import { at, cloud } from '../../../test/cloud';
import { withNodeMultipart } from '../../../test/multipart';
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

describe('a picture in an SMS thread', () => {
  beforeAll(() => withNodeMultipart());
  afterAll(() => vi.unstubAllGlobals());

  /** Serves the upload; each answer waits until the test gives it. */
  function serveUpload() {
    const uploaded: { name: string; type: string; field: string[] }[] = [];
    const pending: ((response: Response) => void)[] = [];
    cloud.use(
      http.post(at('/communications/sms/upload-media'), async ({ request }) => {
        const form = await request.formData();
        const file = form.get('file') as File;
        uploaded.push({ name: file.name, type: file.type, field: [...form.keys()] });
        return new Promise<Response>((resolve) => pending.push(resolve));
      }),
    );
    return { uploaded, answer: (response: Response) => act(() => pending.shift()?.(response)) };
  }

  const picture = (name = 'front.png', type = 'image/png') =>
    new File([new Uint8Array([137, 80, 78, 71])], name, { type });

  it('uploads a chosen image as the form field "file", shows "..." meanwhile, and sends it alone with an empty body', async () => {
    const { sent } = serveSms();
    const { uploaded, answer } = serveUpload();
    renderComms(handOff('+16015551234'));
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    const attach = within(thread).getByRole('button', { name: 'Attach picture' });
    const send = within(thread).getByRole('button', { name: 'Send' });
    expect(send).toBeDisabled();

    await userEvent.upload(within(thread).getByLabelText('Picture'), picture());
    await waitFor(() => expect(uploaded).toEqual([{ name: 'front.png', type: 'image/png', field: ['file'] }]));
    expect(attach).toBeDisabled();
    expect(attach).toHaveTextContent('...');
    await answer(HttpResponse.json({ url: 'https://media.test/front.png' }));
    expect(await within(thread).findByRole('img', { name: 'Attached picture' })).toBeInTheDocument();
    expect(attach).toBeEnabled();
    expect(send).toBeEnabled();

    await userEvent.click(send);
    await waitFor(() =>
      expect(sent).toEqual([
        { path: 'send', body: { thread_id: 'thread-elm', body: '', media_url: 'https://media.test/front.png' } },
      ]),
    );
    expect(within(thread).queryByRole('img', { name: 'Attached picture' })).toBeNull();
    expect(send).toBeDisabled();
  });

  it('attaches nothing when the upload fails, takes images only, and "×" removes an attached picture', async () => {
    const { sent } = serveSms();
    const { uploaded, answer } = serveUpload();
    renderComms(handOff('+16015551234'));
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    const chooser = within(thread).getByLabelText('Picture');
    expect(chooser).toHaveAttribute('accept', 'image/*');
    await userEvent.upload(chooser, picture('notes.txt', 'text/plain'));
    expect(uploaded).toEqual([]);

    await userEvent.upload(chooser, picture());
    await waitFor(() => expect(uploaded).toHaveLength(1));
    await answer(HttpResponse.json({ detail: 'Too large.' }, { status: 413 }));
    await waitFor(() => expect(within(thread).getByRole('button', { name: 'Attach picture' })).toBeEnabled());
    expect(within(thread).queryByRole('img', { name: 'Attached picture' })).toBeNull();
    expect(within(thread).getByRole('button', { name: 'Send' })).toBeDisabled();

    // The same file can be chosen again after a failure: the chooser was cleared.
    await userEvent.upload(chooser, picture());
    await waitFor(() => expect(uploaded).toHaveLength(2));
    await answer(HttpResponse.json({ url: 'https://media.test/front.png' }));
    await userEvent.click(await within(thread).findByRole('button', { name: 'Remove picture' }));
    expect(within(thread).queryByRole('img', { name: 'Attached picture' })).toBeNull();
    expect(within(thread).getByRole('button', { name: 'Send' })).toBeDisabled();
    expect(sent).toEqual([]);
  });
});

describe('the SMS tab on a narrow window', () => {
  afterEach(() => {
    window.innerWidth = 1024;
  });

  it('shows the threads alone, then only the open thread without its phone line, and back to the list', async () => {
    window.innerWidth = 600;
    serveSms();
    renderComms(commsFakes({ [COMMS_KEYS.tab]: 'sms' }));
    const threads = await screen.findByRole('list', { name: 'Threads' });
    expect(screen.queryByText('Select a conversation')).toBeNull();
    await userEvent.click(within(threads).getByRole('button', { name: /Elm Prospect/ }));
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    expect(screen.queryByRole('list', { name: 'Threads' })).toBeNull();
    expect(within(thread).queryByText('+16015551234')).toBeNull();
    await userEvent.click(within(thread).getByRole('button', { name: '← Back' }));
    expect(await screen.findByRole('list', { name: 'Threads' })).toBeInTheDocument();
    expect(screen.queryByRole('region', { name: 'Elm Prospect' })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'New Message' }));
    const composer = screen.getByRole('region', { name: 'New Message' });
    expect(screen.queryByRole('list', { name: 'Threads' })).toBeNull();
    await userEvent.click(within(composer).getByRole('button', { name: '← Back' }));
    expect(await screen.findByRole('list', { name: 'Threads' })).toBeInTheDocument();
  });

  it('on a wide window keeps the list beside the open thread, with its phone line', async () => {
    serveSms();
    renderComms(commsFakes({ [COMMS_KEYS.tab]: 'sms' }));
    expect(await screen.findByText('Select a conversation')).toBeInTheDocument();
    await userEvent.click(
      within(await screen.findByRole('list', { name: 'Threads' })).getByRole('button', { name: /Elm Prospect/ }),
    );
    const thread = await screen.findByRole('region', { name: 'Elm Prospect' });
    expect(within(thread).getByText('+16015551234')).toBeInTheDocument();
    expect(screen.getByRole('list', { name: 'Threads' })).toBeInTheDocument();
  });
});
