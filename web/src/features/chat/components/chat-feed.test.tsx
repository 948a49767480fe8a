import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { registerAgents } from '../../../lib/agent-names';
import { useAuthStore } from '../../../stores/auth-store';
import {
  isPendingApproval,
  useChatStore,
  type ChatArtifact,
  type ChatMessage,
  type StatusAck,
} from '../../../stores/chat-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { TURN_LINGER_MS } from '../hooks/feed-timing';
import { TurnActivityLine } from './feed-activity';
import { ArtifactChips } from './feed-chips';
import { FeedMessage, Reply } from './feed-messages';
import { LiveSteps, StepsTrail } from './steps-trail';

const chat = () => useChatStore.getState();

function Where() {
  return <output aria-label="Location">{useLocation().pathname}</output>;
}

const inRouter = (node: ReactNode) =>
  render(
    <MemoryRouter initialEntries={['/home']}>
      {node}
      <Where />
    </MemoryRouter>,
  );

const step = (id: string, fields: Partial<StatusAck> = {}): StatusAck => ({
  id,
  agentSlug: 'olvy',
  text: id,
  phase: 'complete',
  timestamp: 0,
  ...fields,
});

const message = (id: string, fields: Partial<ChatMessage>): ChatMessage => ({
  id,
  role: 'assistant',
  content: id,
  timestamp: '2030-05-01T10:00:00.000Z',
  agentSlug: 'olvy',
  ...fields,
});

const summary = () => document.querySelector('.chat-steps-summary')?.textContent;

describe('the steps trail', () => {
  it('counts finished steps and their time, and a running step ticks with the clock', () => {
    const clock = new ManualClock();
    clock.time = 100_000;
    const { rerender } = render(
      <StepsTrail steps={[step('search', { durationMs: 1_200 }), step('read', { durationMs: 800 })]} clock={clock} />,
    );
    expect(summary()).toBe('2 steps · 2.0s');

    rerender(<StepsTrail steps={[step('fetch', { phase: 'executing', startedAt: 35_000 })]} clock={clock} />);
    const row = () => document.querySelector('[data-step-id="fetch"] .chat-step-duration')?.textContent;
    expect(row()).toBe('1m 05s');
    act(() => clock.advance(1_000));
    expect(row()).toBe('1m 06s');
    expect(summary()).toBe('1 step · 1m 06s');
  });

  it('leaves a pending approval out of the count and keeps the list open; its buttons answer through the cloud', async () => {
    const answers: unknown[] = [];
    cloud.use(
      http.post(at('/tool-approvals/ap1'), async ({ request }) => {
        answers.push(await request.json());
        return HttpResponse.json({ ok: true });
      }),
    );
    const ask = step('ask', {
      phase: 'executing',
      approval: { approvalId: 'ap1', askText: 'Send the email?', doneText: 'Sent', danger: false },
    });
    act(() => {
      chat().addStatusAck(step('search', { durationMs: 500 }));
      chat().addStatusAck(ask);
    });
    render(<LiveSteps slug="olvy" />);
    expect(summary()).toBe('1 step · 500ms');
    await userEvent.click(screen.getByRole('button', { name: 'Hide the steps' }));
    const list = screen.getByRole('list', { name: 'Live steps' });
    await userEvent.click(within(list).getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(answers).toEqual([{ approved: true }]));
    await waitFor(() => expect(chat().statusAcks.filter(isPendingApproval)).toEqual([]));
    expect(screen.queryByRole('list', { name: 'Live steps' })).toBeNull();
  });
});

describe('status lines', () => {
  it.each([
    [
      '"Researcher finished" without acknowledgement',
      message('s', { channel: 'status', content: 'Researcher finished', statusPhase: 'complete' }),
      null,
    ],
    ['"delegated to Juno"', message('s', { channel: 'status', content: 'delegated to Juno' }), null],
    ['"Scout delegated"', message('s', { channel: 'status', content: 'Scout delegated' }), null],
  ])('%s is not drawn', (_, line, expected) => {
    const { container } = render(<FeedMessage message={line} />);
    expect(container.querySelector('li')).toBe(expected);
  });

  it("an acknowledged bot end is drawn in that companion's accent", () => {
    const { container } = render(
      <FeedMessage
        message={message('s', {
          channel: 'status',
          content: 'Researcher finished',
          botAck: true,
          statusPhase: 'complete',
        })}
      />,
    );
    const line = container.querySelector('li') as HTMLElement;
    expect(line.querySelector('.chat-content')).toHaveTextContent('Researcher finished');
    expect(line.style.color).toBe(hexToRgb(accentOfAgent('researcher')));
  });

  it.each([
    [undefined, 'Task received from Olvy'],
    ['Juno', 'Task received from Juno'],
  ])('a received line with source %s reads "%s" above the task', (source, title) => {
    const { container } = render(
      <FeedMessage
        message={message('r', {
          channel: 'status',
          content: 'Find cafés',
          statusPhase: 'received',
          ...(source ? { configSource: source } : {}),
        })}
      />,
    );
    expect(container.querySelector('.chat-status-title')).toHaveTextContent(title);
    expect(container.querySelector('.chat-content')).toHaveTextContent('Find cafés');
  });
});

function hexToRgb(hex: string): string {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
}

describe('user messages', () => {
  it('show the source badge, the attachment sizes and the avatar', () => {
    act(() => useAuthStore.setState({ user: { name: 'ada' } }));
    render(
      <FeedMessage
        message={message('u', {
          role: 'user',
          content: 'Swap it',
          configSource: 'widget_swap',
          attachments: [{ id: 'f', name: 'plan.pdf', size: 2_600 }],
        })}
      />,
    );
    expect(document.querySelector('.chat-source')).toHaveTextContent('OWidget config');
    expect(document.querySelector('.chat-attachment')).toHaveTextContent('plan.pdf · 3 KB');
    expect(screen.getByLabelText('You (A)')).toHaveTextContent('A');
  });

  it.each([
    ['last and idle', true, false, true],
    ['not last', false, false, false],
    ['while the companion streams', true, true, false],
  ])('the queued caption shows %s: %s', (_, last, streaming, shown) => {
    act(() => chat().setStreamingText(streaming ? 'Typing' : null, 'olvy'));
    render(
      <FeedMessage message={message('u', { role: 'user', content: 'Later', queuedCaption: 'Queued' })} last={last} />,
    );
    expect(document.querySelector('.chat-queued') !== null).toBe(shown);
  });

  it('an automation run tells what she was told on request', async () => {
    render(
      <FeedMessage
        message={message('a', {
          role: 'user',
          content: 'Water the plants',
          configSource: 'automation',
          configSourceLabel: 'Automation: Garden',
        })}
      />,
    );
    expect(screen.getByText(/Automation ran/)).toHaveTextContent('Automation ran Garden');
    await userEvent.click(screen.getByRole('button', { name: 'What she was told' }));
    expect(screen.getByText('Water the plants')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Hide' })).toBeInTheDocument();
  });
});

describe('the turn activity line', () => {
  const line = () => document.querySelector('.chat-activity-text')?.textContent ?? null;

  it.each([
    [
      'a pending approval',
      () =>
        chat().addStatusAck(
          step('p', { phase: 'executing', approval: { approvalId: 'x', askText: 'ok?', doneText: '', danger: false } }),
        ),
      'Waiting for your approval…',
    ],
    [
      'a running step',
      () => chat().addStatusAck(step('s', { phase: 'executing', text: 'searching the web' })),
      'Searching the web…',
    ],
    ['streaming', () => chat().setStreamingText('Hel', 'olvy'), 'Responding…'],
  ])('%s', (_, start, phase) => {
    render(<TurnActivityLine slug="olvy" clock={new ManualClock()} />);
    act(start);
    expect(line()).toBe(`0:00 · ${phase}`);
  });

  it('stays 1.5 s after the turn, and a step within that time continues the elapsed time', () => {
    const clock = new ManualClock();
    render(<TurnActivityLine slug="olvy" clock={clock} />);
    act(() => chat().setThinkingAgent('olvy'));
    act(() => clock.advance(3_000));
    expect(line()).toBe('0:03 · Thinking…');
    act(() => chat().setThinkingAgent(null));
    act(() => clock.advance(TURN_LINGER_MS - 1));
    expect(line()).toBe('0:03');
    act(() => chat().addStatusAck(step('s', { phase: 'executing', text: 'reading mail' })));
    act(() => clock.advance(2_000));
    // 3 s thinking, 1.499 s kept, 2 s reading: one turn, not a fresh 0:02.
    expect(line()).toBe('0:06 · Reading mail…');
    act(() => chat().removeStatusAck('s'));
    act(() => clock.advance(TURN_LINGER_MS));
    expect(line()).toBeNull();
  });

  it('counts the open delegations from this companion', () => {
    const [olvy, juno, scout] = ['0a', '0b', '0c'].map((n) => `${n}000000-0000-4000-8000-000000000000`);
    registerAgents([
      { id: olvy, name: 'Olvy' },
      { id: juno, name: 'Juno' },
    ]);
    render(<TurnActivityLine slug="olvy" clock={new ManualClock()} />);
    act(() => {
      chat().addDispatchPair(olvy!, juno!);
      chat().addDispatchPair(olvy!, scout!);
      chat().addDispatchPair(juno!, scout!);
    });
    expect(line()).toBe('2 running tasks');
  });
});

describe('artifact chips', () => {
  const chip = (fields: ChatArtifact): ChatArtifact => ({ type: 'file', ...fields });

  it('an "api_call" retry posts once and reads "Retrying..." disabled', async () => {
    const posts: string[] = [];
    cloud.use(
      http.post(at('/files/f1/ping'), ({ request }) => {
        posts.push(new URL(request.url).pathname);
        return HttpResponse.json({ ok: true });
      }),
    );
    inRouter(
      <ArtifactChips
        artifacts={[
          chip({ action_type: 'api_call', action_label: 'Retry upload', action_target: '/api/files/f1/ping' }),
        ]}
        accent="#ff0000"
      />,
    );
    const button = screen.getByRole('button', { name: 'Retry upload' });
    await userEvent.click(button);
    await userEvent.click(button);
    expect(button).toHaveTextContent('Retrying...');
    expect(button).toBeDisabled();
    await waitFor(() => expect(posts).toHaveLength(1));
    expect(posts[0]).toMatch(/\/api\/files\/f1\/ping$/);
  });

  it('an "api_call" without "Retry" reads "Done"', async () => {
    cloud.use(http.post(at('/files/f2/ping'), () => HttpResponse.json({ detail: 'no' }, { status: 500 })));
    inRouter(
      <ArtifactChips
        artifacts={[chip({ action_type: 'api_call', action_label: 'Ping', action_target: 'files/f2/ping' })]}
        accent="#fff"
      />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Ping' }));
    expect(screen.getByRole('button', { name: 'Done' })).toBeDisabled();
  });

  it.each([
    ['a knowledge entry opens in the world', '/knowledge/e1', 'e1', '/home'],
    ['an in-app path navigates', '/settings', null, '/settings'],
    ['another site does nothing', '//evil.test', null, '/home'],
    ['a script address does nothing', 'javascript:alert(1)', null, '/home'],
  ])('"navigate": %s', async (_, target, entry, path) => {
    inRouter(
      <ArtifactChips
        artifacts={[chip({ action_type: 'navigate', action_label: 'Go', action_target: target })]}
        accent="#fff"
      />,
    );
    await userEvent.click(screen.getByRole('button', { name: 'Go' }));
    expect(useSwarmStore.getState().pendingKnowledgeOpen).toBe(entry);
    expect(screen.getByRole('status', { name: 'Location' })).toHaveTextContent(path);
  });
});

describe('replies and cards', () => {
  it('a streaming reply draws its newest character at the pacer opacity and a caret; a filed one its time and chips', () => {
    useChatStore.getState()._leadingCharOpacity = 0.3;
    const reply = message('r1', {
      content: 'Hi there',
      artifacts: [{ type: 'file', action_type: 'api_call', action_label: 'Ping', action_target: '/x' }],
    });
    const { rerender } = inRouter(<Reply message={reply} streaming />);
    const text = screen.getByLabelText('Reply in progress');
    expect(text).toHaveTextContent('Hi there');
    const newest = [...text.querySelectorAll('span')].find((span) => span.textContent === 'e') as HTMLElement;
    expect(newest.style.opacity).toBe('0.3');
    expect(text.querySelector('.feed-caret')).not.toBeNull();
    expect(screen.queryByRole('button', { name: 'Ping' })).toBeNull();

    rerender(
      <MemoryRouter>
        <Reply message={reply} />
      </MemoryRouter>,
    );
    expect(screen.queryByLabelText('Reply in progress')).toBeNull();
    expect(document.querySelector('.feed-caret')).toBeNull();
    expect(screen.getByRole('button', { name: 'Ping' })).toBeInTheDocument();
    expect(document.querySelector('time')).toHaveAttribute('dateTime', reply.timestamp);
  });

  it('the connect card opens the sign-in popup on the address the cloud gives', async () => {
    cloud.use(
      http.get(at('/integrations/composio/slack/connect'), () =>
        HttpResponse.json({ auth_url: 'https://auth.example.test/slack' }),
      ),
    );
    const opened: unknown[][] = [];
    const open = vi.spyOn(window, 'open').mockImplementation((...args) => {
      opened.push(args);
      return null;
    });
    render(
      <FeedMessage
        message={message('connect-slack-1', {
          content: '',
          channel: 'integration_connect',
          integrationConnect: { toolkit: 'slack', displayName: 'Slack', authUrl: '', logoUrl: '' },
        })}
      />,
    );
    expect(screen.getByText('Connect Slack')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Connect' }));
    await waitFor(() =>
      expect(opened).toEqual([['https://auth.example.test/slack', 'olvy-oauth', 'width=600,height=700']]),
    );
    open.mockRestore();
  });
});
