import { fireEvent, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { placeText } from '../api/first-tasks';
import { checklistRecord, showSurfaces } from './surfaces-harness';

const SUGGESTIONS = [
  { id: 's1', title: "Sort this week's inbox", kind: 'integration', requires: 'Gmail', prompt: 'Sort my inbox.' },
  { id: 's2', title: 'Find venues', kind: 'browser', prompt: 'Find venues.' },
];

function offer(start: () => Response) {
  const started: string[] = [];
  cloud.use(
    http.get(at('/onboarding/first-task-suggestions'), () => HttpResponse.json({ suggestions: SUGGESTIONS })),
    http.post(at('/onboarding/first-task-suggestions/:id/start'), ({ params }) => {
      started.push(String(params.id));
      return start();
    }),
  );
  return started;
}

const chats: unknown[] = [];
const drawer: unknown[] = [];
const onChat = (event: Event) => chats.push((event as CustomEvent).detail);
const onDrawer = (event: Event) => drawer.push((event as CustomEvent).detail);
window.addEventListener('olvy-topology-chat', onChat);
window.addEventListener('olvy:conversation-drawer', onDrawer);

async function openDialog() {
  const shown = showSurfaces(checklistRecord());
  fireEvent.click(await screen.findByRole('button', { name: /Watch Olvy work/ }));
  expect(await screen.findByRole('dialog', { name: 'Where Olvy could start' })).toBeInTheDocument();
  return shown;
}

describe('the first-task dialog', () => {
  afterEach(() => {
    chats.length = 0;
    drawer.length = 0;
  });

  it.each([
    [
      'the answer’s prompt',
      () => HttpResponse.json({ prompt: 'First task: Sort my inbox.' }),
      'First task: Sort my inbox.',
    ],
    [
      'the suggestion’s own prompt when the start fails',
      () => HttpResponse.json({ detail: 'x' }, { status: 500 }),
      'Sort my inbox.',
    ],
    ['the suggestion’s own prompt when the answer has none', () => HttpResponse.json({}), 'Sort my inbox.'],
  ])('sends %s to Olvy, completes the step and closes', async (_case, start, message) => {
    const started = offer(start);
    const { paths } = await openDialog();
    fireEvent.click(await screen.findByRole('button', { name: /Sort this week's inbox/ }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Where Olvy could start' })).toBeNull());
    expect(started).toEqual(['s1']);
    expect(drawer).toEqual([{ open: true }]);
    expect(chats).toEqual([{ agentSlug: 'olvy', message }]);
    await waitFor(() => expect(paths()).toEqual(['/onboarding/checklist/first_task/complete']));
  });

  it('holds every row while a start runs and dims the others', async () => {
    let answer: (value: Response) => void = () => undefined;
    offer(() => new Promise<Response>((resolve) => (answer = resolve)) as never);
    await openDialog();
    const picked = await screen.findByRole('button', { name: /Sort this week's inbox/ });
    const other = screen.getByRole('button', { name: /Find venues/ });
    fireEvent.click(picked);
    await waitFor(() => expect(picked).toBeDisabled());
    expect(other).toBeDisabled();
    expect(other).toHaveStyle({ opacity: '0.6' });
    expect(picked).toHaveStyle({ opacity: '1' });
    answer(HttpResponse.json({ prompt: 'First task: Sort my inbox.' }));
    await waitFor(() => expect(chats).toEqual([{ agentSlug: 'olvy', message: 'First task: Sort my inbox.' }]));
  });

  it('closes on a press outside its box, not inside', async () => {
    offer(() => HttpResponse.json({}));
    await openDialog();
    const dialog = screen.getByRole('dialog', { name: 'Where Olvy could start' });
    fireEvent.mouseDown(dialog);
    expect(screen.getByRole('dialog', { name: 'Where Olvy could start' })).toBeInTheDocument();
    fireEvent.mouseDown(dialog.parentElement!);
    expect(screen.queryByRole('dialog', { name: 'Where Olvy could start' })).toBeNull();
  });

  it('offers a retry when nothing comes, and closes on Escape', async () => {
    let calls = 0;
    cloud.use(
      http.get(at('/onboarding/first-task-suggestions'), () => {
        calls += 1;
        return calls === 1 ? HttpResponse.json({ suggestions: [] }) : HttpResponse.json({ suggestions: SUGGESTIONS });
      }),
    );
    await openDialog();
    expect(await screen.findByText("Couldn't think of one just now — ask Olvy anything instead.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: /Find venues/ })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Where Olvy could start' })).toBeNull();
  });
});

describe('a first task’s place', () => {
  it.each([
    [{ kind: 'integration', requires: 'Gmail' }, 'in Gmail'],
    [{ kind: 'integration' }, 'in a connected tool'],
    [{ kind: 'browser' }, 'in your browser'],
    [{ kind: 'local' }, 'on this machine'],
    [{ kind: 'voice' }, 'with Olvy'],
  ])('%o reads "%s"', (suggestion, text) => {
    expect(placeText(suggestion)).toBe(text);
  });
});
