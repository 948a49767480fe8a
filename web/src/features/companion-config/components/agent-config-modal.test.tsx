// The companion dialog against msw: the tabs a member gets, the system
// prompt's auto-save, skill uploads and voice previews.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import type { ConfigMember } from '../hooks/config-rules';
import type { PreviewAudio } from '../hooks/use-voice-preview';
import { AgentConfigModal } from './agent-config-modal';

interface Sent {
  method: string;
  path: string;
  body: unknown;
}

const juno: ConfigMember = { id: 'h-juno', name: 'Juno', role: 'companion', status: 'idle', color: '#3366ff' };
let sent: Sent[];
let refuse: Set<string>;
let persona: string;
let previewCalls: { voice: string; aborted: () => boolean }[];
let holdPreview: Map<string, () => void>;

beforeEach(() => {
  sent = [];
  refuse = new Set();
  persona = 'Be kind.';
  previewCalls = [];
  holdPreview = new Map();
  let made = 0;
  cloud.use(
    http.all(at('/*'), async ({ request }) => {
      const path = new URL(request.url).pathname.replace(/^.*\/api/, '');
      const text = await request.clone().text();
      if (request.method !== 'GET')
        sent.push({ method: request.method, path, body: text ? JSON.parse(text) : undefined });
      if (refuse.has(`${request.method} ${path}`)) return HttpResponse.json({ detail: 'Nope.' }, { status: 500 });
      return undefined;
    }),
    http.get(at('/helpers/:id'), ({ params }) => HttpResponse.json({ ...juno, id: params.id, persona })),
    http.patch(at('/helpers/:id'), ({ params }) => HttpResponse.json({ ...juno, id: params.id })),
    http.get(at('/helpers'), () => HttpResponse.json([])),
    http.get(at('/skill-packs'), () => HttpResponse.json([])),
    http.post(at('/skill-packs'), () => HttpResponse.json({ id: `new-${++made}` }, { status: 201 })),
    http.post(at('/skill-packs/:id/assign/:helper'), () => HttpResponse.json({})),
    http.get(at('/voices'), () =>
      HttpResponse.json({
        voices: [
          { id: 'v-ava', name: 'Ava', desc: 'Warm', gender: 'female' },
          { id: 'v-leo', name: 'Leo', desc: 'Relaxed', gender: 'male' },
        ],
      }),
    ),
    http.post(at('/voices/preview'), async ({ request }) => {
      const voice = new URL(request.url).searchParams.get('voice_id') ?? '';
      previewCalls.push({ voice, aborted: () => request.signal.aborted });
      await new Promise<void>((resolve) => {
        holdPreview.set(voice, resolve);
        request.signal.addEventListener('abort', () => resolve());
      });
      return HttpResponse.json({ audio_base64: 'AAAA' });
    }),
  );
});

function show(member: ConfigMember, options: { stored?: Record<string, string>; clock?: ManualClock } = {}) {
  const clock = options.clock ?? new ManualClock();
  const storage = memoryStorage(options.stored ?? {});
  const played: string[] = [];
  const createAudio = (src: string): PreviewAudio => ({
    play: async () => void played.push(src),
    pause: () => {},
    onended: null,
  });
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <AgentConfigModal
        member={member}
        leadColor="#FF6D00"
        onClose={() => {}}
        clock={clock}
        storage={storage}
        createAudio={createAudio}
      />
    </QueryClientProvider>,
  );
  return { clock, storage, played, view };
}

const tabLabels = () => screen.getAllByRole('tab').map((tab) => tab.textContent);
const patches = () => sent.filter((s) => s.method === 'PATCH').map((s) => s.body);

describe('the tabs', () => {
  it('gives a bot identity and skills, on identity even when "voice" was stored', () => {
    show({ ...juno, role: 'bot' }, { stored: { olvy_config_active_tab: 'voice' } });
    expect(tabLabels()).toEqual(['Identity', 'Skills']);
    expect(screen.getByRole('tab', { name: 'Identity' })).toHaveAttribute('aria-selected', 'true');
  });

  it('remembers the tab chosen and shows a lent tab by its name until its panel comes', async () => {
    const { storage } = show({ ...juno, isCustom: true });
    expect(tabLabels()).toHaveLength(11);
    await userEvent.click(screen.getByRole('tab', { name: 'Governance' }));
    expect(storage.get('olvy_config_active_tab')).toBe('governance');
    expect(within(screen.getByRole('tabpanel')).getByRole('heading')).toHaveTextContent('Governance');
  });
});

describe('renaming', () => {
  it.each([
    ['saves the trimmed name on Enter', ' Juno Two {Enter}', [{ name: 'Juno Two' }]],
    ['cancels an unchanged name', '{Enter}', []],
    ['cancels on Escape', 'Other{Escape}', []],
  ])('%s', async (_label, keys, sentNames) => {
    show(juno);
    await userEvent.click(screen.getByRole('button', { name: 'Juno' }));
    const field = screen.getByRole('textbox', { name: 'Name' });
    await userEvent.clear(field);
    await userEvent.type(field, keys.startsWith('{') ? `Juno${keys}` : keys);
    await waitFor(() => expect(screen.queryByRole('textbox', { name: 'Name' })).toBeNull());
    expect(patches()).toEqual(sentNames);
  });

  it("shows the cloud's reason in red and keeps the field focused", async () => {
    refuse.add('PATCH /helpers/h-juno');
    show(juno);
    await userEvent.click(screen.getByRole('button', { name: 'Juno' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Name' }), '2{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent('Nope.');
    expect(screen.getByRole('textbox', { name: 'Name' })).toHaveFocus();
  });
});

describe('the system prompt', () => {
  async function typed() {
    const field = await screen.findByRole('textbox', { name: 'System Prompt' });
    await waitFor(() => expect(field).toHaveValue('Be kind.'));
    return field;
  }

  it('saves once, 800 ms after the last keystroke, and an emptied prompt as ""', async () => {
    const { clock } = show(juno);
    const field = await typed();
    fireEvent.change(field, { target: { value: 'Be kind. Be brief.' } });
    act(() => clock.advance(500));
    fireEvent.change(field, { target: { value: 'Be brief.  ' } });
    act(() => clock.advance(799));
    expect(patches()).toEqual([]);
    act(() => clock.advance(1));
    await waitFor(() => expect(patches()).toEqual([{ persona: 'Be brief.' }]));
    fireEvent.change(field, { target: { value: '   ' } });
    act(() => clock.advance(800));
    await waitFor(() => expect(patches()).toEqual([{ persona: 'Be brief.' }, { persona: '' }]));
  });

  it('shows a failed save and sends the same text again at the next pause', async () => {
    refuse.add('PATCH /helpers/h-juno');
    const { clock } = show(juno);
    const field = await typed();
    fireEvent.change(field, { target: { value: 'Short answers.' } });
    act(() => clock.advance(800));
    expect(await screen.findByRole('alert')).toHaveTextContent('Nope.');
    refuse.clear();
    fireEvent.change(field, { target: { value: 'Short answers. ' } });
    act(() => clock.advance(800));
    await waitFor(() => expect(patches()).toEqual([{ persona: 'Short answers.' }, { persona: 'Short answers.' }]));
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
  });

  it('saves at once when the tab closes', async () => {
    show(juno);
    const field = await typed();
    fireEvent.change(field, { target: { value: 'Left mid-thought' } });
    await userEvent.click(screen.getByRole('tab', { name: 'Skills' }));
    await waitFor(() => expect(patches()).toEqual([{ persona: 'Left mid-thought' }]));
  });
});

describe('the member colour', () => {
  it('shows each hue at once and saves the last one, 150 ms after the slider stops', async () => {
    const { clock } = show(juno);
    const slider = screen.getByRole('slider', { name: 'Member colour' });
    for (const hue of [10, 40, 120]) {
      fireEvent.change(slider, { target: { value: String(hue) } });
      act(() => clock.advance(100));
    }
    expect(slider).toHaveValue('120');
    expect(patches()).toEqual([]);
    act(() => clock.advance(50));
    await waitFor(() => expect(patches()).toEqual([{ color: '#36e236' }]));
  });
});

describe('uploading a skill', () => {
  const upload = async (name: string, text: string) => {
    const input = document.querySelector<HTMLInputElement>('input[data-skill-file]');
    await userEvent.upload(input!, new File([text], name));
  };

  it.each([
    [
      'a Markdown heading',
      'weekly.md',
      '## Weekly report\nSum up the week.',
      { name: 'Weekly report', instructions: '## Weekly report\nSum up the week.' },
    ],
    ['a JSON record whole', 'a.json', '{"name":"A","extra":1}', { instructions: '', name: 'A', extra: 1 }],
  ])('makes a pack from %s and assigns it to the member', async (_label, file, text, body) => {
    show(juno);
    await userEvent.click(screen.getByRole('tab', { name: 'Skills' }));
    await upload(file, text);
    await waitFor(() =>
      expect(sent).toEqual([
        { method: 'POST', path: '/skill-packs', body },
        { method: 'POST', path: '/skill-packs/new-1/assign/h-juno', body: undefined },
      ]),
    );
  });

  it('refuses a JSON file without a name and makes nothing', async () => {
    show(juno);
    await userEvent.click(screen.getByRole('tab', { name: 'Skills' }));
    await upload('b.json', '{"instructions":"x"}');
    expect(await screen.findByRole('alert')).toHaveTextContent('That JSON has no "name".');
    expect(sent).toEqual([]);
  });
});

describe('voice previews', () => {
  it('aborts the first request when another voice is chosen, and plays one sample', async () => {
    const { played } = show(juno, { stored: { olvy_config_active_tab: 'voice' } });
    await userEvent.click(await screen.findByRole('button', { name: 'Ava' }));
    await waitFor(() => expect(previewCalls.map((c) => c.voice)).toEqual(['v-ava']));
    await userEvent.click(screen.getByRole('button', { name: 'Leo' }));
    await waitFor(() => expect(previewCalls.map((c) => c.voice)).toEqual(['v-ava', 'v-leo']));
    expect(previewCalls[0]!.aborted()).toBe(true);
    act(() => holdPreview.get('v-leo')!());
    await waitFor(() => expect(played).toEqual(['data:audio/mpeg;base64,AAAA']));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(patches()).toEqual([{ voice_id: 'v-ava' }, { voice_id: 'v-leo' }]);
  });

  it('clears the chosen voice without a preview', async () => {
    persona = '';
    show(juno, { stored: { olvy_config_active_tab: 'voice' } });
    const ava = await screen.findByRole('button', { name: 'Ava' });
    await userEvent.click(ava);
    await waitFor(() => expect(ava).toHaveAttribute('aria-pressed', 'true'));
    act(() => holdPreview.get('v-ava')?.());
    await userEvent.click(ava);
    await waitFor(() => expect(patches()).toEqual([{ voice_id: 'v-ava' }, { voice_id: null }]));
    expect(previewCalls).toHaveLength(1);
  });
});
