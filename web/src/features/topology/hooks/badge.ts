// The status badge of a card, from the node's own status and the live chat.
import { palette } from '../../../lib/kit';
import type { StatusAck } from '../../../stores/chat-types';
import type { TopologyNode } from './tree';

export type BadgeLabel = 'Working' | 'Delegating' | 'Error' | 'Idle';

export interface Badge {
  readonly label: BadgeLabel;
  readonly color: string;
  /** The newest work step, shown on the card while the member is active. */
  readonly text?: string;
}

export const BADGE_COLORS: Readonly<Record<BadgeLabel, string>> = {
  Working: '#FF6D00',
  Delegating: '#4FC3F7',
  Error: '#ef4444',
  Idle: palette.muted,
};

export interface LiveChat {
  readonly activeAgents: ReadonlySet<string>;
  readonly statusAcks: readonly Pick<StatusAck, 'agentSlug' | 'text' | 'timestamp'>[];
}

function newestStep(slug: string, acks: LiveChat['statusAcks']) {
  let newest: LiveChat['statusAcks'][number] | undefined;
  for (const ack of acks) {
    if (ack.agentSlug === slug && (!newest || ack.timestamp >= newest.timestamp)) newest = ack;
  }
  return newest?.text;
}

export function badgeFor(node: Pick<TopologyNode, 'name' | 'status'>, live: LiveChat): Badge {
  const slug = node.name.toLowerCase();
  if (live.activeAgents.has(slug)) {
    const text = newestStep(slug, live.statusAcks);
    const lower = text?.toLowerCase() ?? '';
    const label = lower.includes('delegat') || lower.includes('dispatch') ? 'Delegating' : 'Working';
    return { label, color: BADGE_COLORS[label], text };
  }
  const label = node.status === 'error' ? 'Error' : node.status === 'working' ? 'Working' : 'Idle';
  return { label, color: BADGE_COLORS[label] };
}

/** "<n> companion(s)" on the root, "<n> bot(s)" elsewhere. */
export function childCountText(node: Pick<TopologyNode, 'role' | 'children'>): string {
  const n = node.children.length;
  const word = node.role === 'lead companion' ? 'companion' : 'bot';
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
