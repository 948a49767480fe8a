// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { badgeFor, childCountText, type LiveChat } from './badge';
import type { NodeStatus, TopologyNode } from './tree';

const scout = (status: NodeStatus = 'idle') => ({ name: 'Scout', status });
const live = (active: string[], acks: [string, string, number][] = []): LiveChat => ({
  activeAgents: new Set(active),
  statusAcks: acks.map(([agentSlug, text, timestamp]) => ({ agentSlug, text, timestamp })),
});

describe('the status badge', () => {
  it.each<[string, NodeStatus, LiveChat, string, string, string | undefined]>([
    [
      'active, newest step dispatching',
      'idle',
      live(
        ['scout'],
        [
          ['scout', 'Reading', 1],
          ['scout', 'Dispatching to Scout', 2],
        ],
      ),
      'Delegating',
      '#4FC3F7',
      'Dispatching to Scout',
    ],
    [
      'active, newest step delegating',
      'idle',
      live(
        ['scout'],
        [
          ['scout', 'DELEGATED work', 5],
          ['scout', 'Reading', 1],
        ],
      ),
      'Delegating',
      '#4FC3F7',
      'DELEGATED work',
    ],
    [
      'active, an older step dispatching',
      'error',
      live(
        ['scout'],
        [
          ['scout', 'Dispatching', 1],
          ['scout', 'Reading', 2],
        ],
      ),
      'Working',
      '#FF6D00',
      'Reading',
    ],
    [
      'active, other members steps only',
      'idle',
      live(['scout'], [['juno', 'Dispatching', 1]]),
      'Working',
      '#FF6D00',
      undefined,
    ],
    ['inactive, in error', 'error', live(['juno']), 'Error', '#ef4444', undefined],
    ['inactive, working', 'working', live([]), 'Working', '#FF6D00', undefined],
    ['inactive, idle', 'idle', live([], [['scout', 'Dispatching', 1]]), 'Idle', 'rgba(255,255,255,0.60)', undefined],
  ])('%s', (_case, status, chat, label, color, text) => {
    expect(badgeFor(scout(status), chat)).toEqual({ label, color, text });
  });

  it.each<[TopologyNode['role'], number, string]>([
    ['lead companion', 1, '1 companion'],
    ['lead companion', 3, '3 companions'],
    ['companion', 0, '0 bots'],
    ['companion', 1, '1 bot'],
  ])('a %s with %i children counts "%s"', (role, n, text) => {
    const children = Array.from({ length: n }, () => ({}) as TopologyNode);
    expect(childCountText({ role, children })).toBe(text);
  });
});
