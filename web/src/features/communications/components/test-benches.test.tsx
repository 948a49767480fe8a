import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { commsFakes, renderComms, type CommsFakes } from './comms-test-kit';

const PROPERTIES = Array.from({ length: 20 }, (_, i) => ({
  property_id: `p${i}`,
  name: `Harbour Lofts ${i}`,
  address: `${100 + i} Harbour Street`,
  status: 'active',
}));

const CONFIG = {
  phone: {
    name: 'Leasing Line',
    persona: 'Be warm.',
    config: { emergency_transfer_number: '+16015550000', phone_voice_id: 'v-maya', marketed_property_ids: [] },
  },
  all_properties: PROPERTIES,
  marketed_property_ids: ['p1'],
};

interface Sent {
  readonly method: string;
  readonly path: string;
  readonly query: URLSearchParams;
  readonly body: unknown;
}

/** Serves the configuration and records the writes and previews. */
function serveBench(config: object = CONFIG) {
  const sent: Sent[] = [];
  const record = async (request: Request) => {
    const url = new URL(request.url);
    const text = await request.text();
    sent.push({
      method: request.method,
      path: url.pathname.replace(/^.*\/api/, ''),
      query: url.searchParams,
      body: text ? JSON.parse(text) : null,
    });
  };
  cloud.use(
    http.get(at('/communications/agent-config'), () => HttpResponse.json(config)),
    http.patch(at('/communications/agent-config/:channel'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({});
    }),
    http.post(at('/voices/preview'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ audio_base64: 'SUQz' });
    }),
    http.post(at('/livekit/token'), async ({ request }) => {
      await record(request);
      return HttpResponse.json({ token: 'room-token', url: 'wss://rooms.test', room: 'test-1' });
    }),
  );
  return sent;
}

const patches = (sent: Sent[]) => sent.filter((s) => s.method === 'PATCH').map((s) => [s.path, s.body]);

let fakes: CommsFakes;
beforeEach(() => {
  fakes = commsFakes({ olvy_comms_tab: 'phone-test' });
});

async function openPhoneBench(config?: object) {
  const sent = serveBench(config);
  renderComms(fakes);
  const settings = await screen.findByRole('region', { name: 'Phone Settings' });
  await within(settings).findByPlaceholderText('+16015551234 — calls transfer here');
  return { sent, settings };
}

describe('the phone settings', () => {
  it('sends an emptied transfer number on Enter, and nothing when the emptied field is left', async () => {
    const { sent } = await openPhoneBench();
    const field = screen.getByPlaceholderText('+16015551234 — calls transfer here');
    expect(field).toHaveValue('+16015550000');
    await userEvent.clear(field);
    fireEvent.blur(field);
    expect(patches(sent)).toEqual([]);
    await userEvent.type(field, '{Enter}');
    await waitFor(() =>
      expect(patches(sent)).toEqual([
        ['/communications/agent-config/phone', { config: { emergency_transfer_number: '' } }],
      ]),
    );
    await userEvent.type(field, ' +1555 ');
    fireEvent.blur(field);
    await waitFor(() => expect(patches(sent).at(-1)?.[1]).toEqual({ config: { emergency_transfer_number: '+1555' } }));
  });

  it('saves a trimmed agent name, never a blank one, and the previews speak as it', async () => {
    const { sent } = await openPhoneBench();
    const field = screen.getByPlaceholderText('Agent name (used in greeting + voice preview)');
    await userEvent.clear(field);
    await userEvent.type(field, '   {Enter}');
    fireEvent.blur(field);
    expect(patches(sent)).toEqual([]);
    await userEvent.clear(field);
    await userEvent.type(field, ' Front Desk {Enter}');
    await waitFor(() =>
      expect(patches(sent)).toEqual([['/communications/agent-config/phone', { name: 'Front Desk' }]]),
    );
    await userEvent.click(screen.getByRole('button', { name: 'Maya' }));
    await userEvent.click(screen.getByRole('button', { name: 'Preview Ava' }));
    await waitFor(() => expect(sent.some((s) => s.path === '/voices/preview')).toBe(true));
    const preview = sent.find((s) => s.path === '/voices/preview');
    expect(preview?.query.get('agent_name')).toBe('Front Desk');
    expect(preview?.query.get('text')).toBe('Hey, this is Front Desk. How can I help you today?');
  });

  it('shows "Saved" for two seconds after the system prompt is saved', async () => {
    const { sent } = await openPhoneBench();
    const prompt = screen.getByRole('textbox', { name: 'System Prompt' });
    expect(prompt).toHaveAttribute('spellcheck', 'false');
    await userEvent.type(prompt, ' Book viewings.');
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('button', { name: 'Saved' })).toBeInTheDocument();
    expect(patches(sent)).toEqual([['/communications/agent-config/phone', { persona: 'Be warm. Book viewings.' }]]);
    act(() => fakes.clock.advance(1_999));
    expect(screen.getByRole('button', { name: 'Saved' })).toBeInTheDocument();
    act(() => fakes.clock.advance(1));
    expect(screen.getByRole('button', { name: 'Save' })).toBeInTheDocument();
  });

  it('searches the unselected properties and saves the whole selection as it changes', async () => {
    const { sent, settings } = await openPhoneBench();
    expect(settings).toHaveTextContent('1 selected.');
    await userEvent.type(screen.getByPlaceholderText('Search all properties...'), 'harbour');
    const options = within(screen.getByRole('listbox', { name: 'Matching properties' })).getAllByRole('option');
    expect(options).toHaveLength(15);
    expect(options.map((o) => o.textContent)).not.toContain('101 Harbour Streetactive');
    await userEvent.click(within(options[0]!).getByRole('button'));
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    expect(screen.getByPlaceholderText('Search all properties...')).toHaveValue('');
    await userEvent.click(screen.getByRole('button', { name: 'Remove 101 Harbour Street' }));
    await waitFor(() =>
      expect(patches(sent)).toEqual([
        ['/communications/agent-config/phone', { config: { marketed_property_ids: ['p1', 'p0'] } }],
        ['/communications/agent-config/phone', { config: { marketed_property_ids: ['p0'] } }],
      ]),
    );
    await userEvent.type(screen.getByPlaceholderText('Search all properties...'), 'Elm');
    expect(screen.getByRole('listbox')).toHaveTextContent('No matching properties');
  });

  it('puts the selection back when saving it fails', async () => {
    await openPhoneBench();
    cloud.use(http.patch(at('/communications/agent-config/:channel'), () => HttpResponse.json({}, { status: 500 })));
    await userEvent.click(screen.getByRole('button', { name: 'Remove 101 Harbour Street' }));
    expect(await screen.findByRole('button', { name: 'Remove 101 Harbour Street' })).toBeInTheDocument();
  });

  it('shows only the hint without a phone agent, and still offers voices', async () => {
    serveBench({ all_properties: [], marketed_property_ids: [] });
    renderComms(fakes);
    const settings = await screen.findByRole('region', { name: 'Phone Settings' });
    expect(await within(settings).findByText(/No phone-enabled companion found\./)).toHaveTextContent(
      'Create one with config.phone_enabled = true',
    );
    expect(within(settings).queryByRole('textbox')).not.toBeInTheDocument();
    await userEvent.click(await screen.findByRole('button', { name: 'Ava' }));
    expect(screen.getByRole('menu', { name: 'Voices' })).toHaveTextContent('Maya');
  });

  it('says a failed configuration read failed, in place of the hint', async () => {
    cloud.use(
      http.get(at('/communications/agent-config'), () =>
        HttpResponse.json({ detail: 'Config is down.' }, { status: 503 }),
      ),
    );
    renderComms(fakes);
    const settings = await screen.findByRole('region', { name: 'Phone Settings' });
    expect(await within(settings).findByRole('alert')).toHaveTextContent('Config is down.');
  });
});

describe('the voice test', () => {
  it('starts on the saved voice, saves a chosen one, and plays one preview at a time', async () => {
    const { sent } = await openPhoneBench();
    await userEvent.click(await screen.findByRole('button', { name: 'Maya' }));
    await userEvent.click(screen.getByRole('menuitem', { name: /Ava/ }));
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
    await waitFor(() =>
      expect(patches(sent)).toEqual([['/communications/agent-config/phone', { config: { phone_voice_id: 'v-ava' } }]]),
    );
    await userEvent.click(screen.getByRole('button', { name: 'Ava' }));
    await userEvent.click(screen.getByRole('button', { name: 'Preview Ava' }));
    await waitFor(() => expect(fakes.clips).toHaveLength(1));
    expect(fakes.clips[0]?.audio).toBe('SUQz');
    expect(screen.getByRole('button', { name: 'Preview Ava' })).toHaveTextContent('◼');
    await userEvent.click(screen.getByRole('button', { name: 'Preview Maya' }));
    expect(fakes.clips[0]?.stopped).toBe(true);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Preview Ava' })).toHaveTextContent('▶'));
    expect(screen.getByRole('button', { name: 'Preview Maya' })).toHaveTextContent('▶');
    expect(sent.filter((s) => s.path === '/voices/preview').map((s) => s.query.get('voice_id'))).toEqual(['v-ava']);
    expect(fakes.clips).toHaveLength(1);
  });

  it('holds a test call: the token for the voice, the counter, the agent state, mute, and End Call', async () => {
    const { sent } = await openPhoneBench();
    await screen.findByRole('button', { name: 'Maya' });
    await userEvent.click(screen.getByRole('button', { name: 'Start Test Call' }));
    const counter = await screen.findByLabelText('Call time');
    expect(sent.find((s) => s.path === '/livekit/token')?.body).toEqual({
      agent_name: 'phone-agent',
      voice_id: 'v-maya',
    });
    const room = fakes.rooms[0]!;
    expect(room.connects).toEqual([{ url: 'wss://rooms.test', token: 'room-token' }]);
    expect(room.microphone).toBe('on');
    expect(counter).toHaveTextContent('0:00');
    act(() => fakes.clock.advance(3_000));
    expect(counter).toHaveTextContent('0:03');
    act(() => fakes.clock.advance(60_000));
    expect(counter).toHaveTextContent('1:03');
    expect(screen.getByRole('status')).toHaveTextContent('Connecting...');
    for (const [state, text] of [
      ['speaking', 'Agent Speaking'],
      ['thinking', 'Thinking...'],
      ['listening', 'Listening'],
      ['initializing', 'Connecting...'],
    ] as const) {
      act(() => room.emit('agentState', state));
      expect(screen.getByRole('status')).toHaveTextContent(text);
    }
    await userEvent.click(screen.getByRole('button', { name: 'Mute' }));
    expect(room.microphone).toBe('off');
    await userEvent.click(screen.getByRole('button', { name: 'Unmute' }));
    expect(room.microphone).toBe('on');
    await userEvent.click(screen.getByRole('button', { name: 'End Call' }));
    expect(room.connected).toBe(false);
    expect(screen.getByRole('button', { name: 'Start Test Call' })).toBeEnabled();
    await userEvent.click(screen.getByRole('button', { name: 'Start Test Call' }));
    expect(await screen.findByLabelText('Call time')).toHaveTextContent('0:00');
    act(() => fakes.rooms[1]!.emit('connectionState', 'disconnected'));
    expect(screen.getByRole('button', { name: 'Start Test Call' })).toBeInTheDocument();
  });

  it.each([
    ['a refused token', () => cloud.use(http.post(at('/livekit/token'), () => HttpResponse.json({}, { status: 402 })))],
    ['a room that cannot be joined', (f: CommsFakes) => void (f.roomFailure.error = new Error('No WebRTC here.'))],
  ])('leaves the panel as it was after %s', async (_label, arrange) => {
    await openPhoneBench();
    arrange(fakes);
    await screen.findByRole('button', { name: 'Maya' });
    await userEvent.click(screen.getByRole('button', { name: 'Start Test Call' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Start Test Call' })).toBeEnabled());
    expect(screen.queryByLabelText('Call time')).not.toBeInTheDocument();
  });
});

describe('the SMS bench', () => {
  function openSmsBench(answer: (body: string) => Response | Promise<Response>) {
    const bodies: string[] = [];
    let cleared = 0;
    cloud.use(
      http.post(at('/communications/sms/test'), async ({ request }) => {
        const { body } = (await request.json()) as { body: string };
        bodies.push(body);
        return answer(body);
      }),
      http.delete(at('/communications/sms/test'), () => {
        cleared += 1;
        return HttpResponse.json({}, { status: 500 });
      }),
    );
    fakes = commsFakes({ olvy_comms_tab: 'sms-test' });
    fakes.clock.time = new Date(2025, 0, 6, 9, 7).getTime();
    renderComms(fakes);
    return { bodies, cleared: () => cleared };
  }

  it('sends a message on Enter, shows "Thinking..." until the agent answers, and labels both sides', async () => {
    let reply: (r: Response) => void = () => undefined;
    const { bodies } = openSmsBench(() => new Promise<Response>((resolve) => (reply = resolve)));
    const settings = await screen.findByRole('region', { name: 'SMS Settings' });
    await waitFor(() =>
      expect(settings).toHaveTextContent('No sms-enabled companion found.Create one with config.sms_enabled = true'),
    );
    expect(screen.getByText('Type a message to test the SMS agent')).toBeInTheDocument();
    const field = screen.getByPlaceholderText('Type a test message...');
    await userEvent.type(field, '   {Enter}');
    expect(bodies).toEqual([]);
    await userEvent.type(field, 'Is 12 Elm free?{Enter}');
    const log = screen.getByRole('log', { name: 'Test messages' });
    expect(log).toHaveTextContent('You 09:07Is 12 Elm free?');
    expect(log).toHaveTextContent('Thinking...');
    expect(field).toBeDisabled();
    await waitFor(() => expect(bodies).toEqual(['Is 12 Elm free?']));
    act(() => reply(HttpResponse.json({ response: 'Yes, it is.' })));
    await waitFor(() => expect(log).toHaveTextContent('Agent 09:07Yes, it is.'));
    expect(log).not.toHaveTextContent('Thinking...');
    expect(field).toBeEnabled();
  });

  it('adds no reply after a failure, and Clear empties the list even when the delete fails', async () => {
    const { cleared } = openSmsBench(() => HttpResponse.json({ detail: 'down' }, { status: 500 }));
    const field = await screen.findByPlaceholderText('Type a test message...');
    await userEvent.type(field, 'Hello{Enter}');
    const log = screen.getByRole('log', { name: 'Test messages' });
    await waitFor(() => expect(field).toBeEnabled());
    expect(log).toHaveTextContent('You 09:07Hello');
    expect(log).not.toHaveTextContent('Agent');
    await userEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(log).toHaveTextContent('Type a message to test the SMS agent');
    await waitFor(() => expect(cleared()).toBe(1));
    expect(screen.queryByRole('button', { name: 'Clear' })).not.toBeInTheDocument();
  });
});

describe('the tool activity', () => {
  it('lists each tool run newest first, from its own stream, and Clear empties it', async () => {
    serveBench();
    fakes.clock.time = new Date(2025, 0, 6, 9, 7, 5).getTime();
    const view = renderComms(fakes);
    const panel = await screen.findByRole('region', { name: 'Tool Activity' });
    expect(panel).toHaveTextContent('Tool calls will appear here in real-time during tests');
    expect(within(panel).getByRole('img', { name: 'Live' })).toBeInTheDocument();
    act(() => {
      fakes.streams.emit(
        'tool_executed',
        JSON.stringify({ tool: 'lookup_property', status: 'success', channel: 'phone', result_preview: '12 Elm St' }),
      );
      fakes.streams.emit('tool_executed', 'not json');
      fakes.streams.emit('tool_executed', JSON.stringify({ tool: 'book_viewing', status: 'error' }));
    });
    const rows = within(panel).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      '✗book_viewingunknown09:07:05',
      '✓lookup_propertyphone09:07:0512 Elm St',
    ]);
    await userEvent.click(within(panel).getByRole('button', { name: 'Clear' }));
    expect(panel).toHaveTextContent('Tool calls will appear here in real-time during tests');
    view.unmount();
    expect(fakes.streams.open).toBe(0);
  });
});
