// The team as a tree: the lead at the root, companions under it, bots under
// their companion. Built from the helper records, or from the world's roster
// while the records are not there yet.
import type { Helper } from '../../../lib/cloud/helpers';
import { isLeadHelper } from '../../../lib/cloud/helpers';
import { palette } from '../../../lib/kit';

export type NodeRole = 'lead companion' | 'companion' | 'bot';
export type NodeStatus = 'working' | 'idle' | 'error';

export interface TopologyNode {
  readonly id: string;
  readonly name: string;
  readonly role: NodeRole;
  readonly status: NodeStatus;
  readonly color: string;
  readonly children: readonly TopologyNode[];
  readonly pinned?: boolean;
  readonly cultivated?: boolean;
  readonly isCustom?: boolean;
}

/** What the tree needs of a world roster entry. */
export interface RosterLike {
  readonly id: string;
  readonly label: string;
  /** Set on the world's occupants (brain, marketplace), which are no team members. */
  readonly kind?: string;
}

export const LEAD_COLOR = '#FF6D00';
export const ROOT_ID = 'olvy';

const memberStatus = (status: string | undefined): NodeStatus =>
  status === 'error' ? 'error' : status === 'working' || status === 'active' ? 'working' : 'idle';

/** The part of a name that a bot named after its companion shares with it ("Researcher" → "research"). */
function companionStem(name: string): string {
  let stem = name.toLowerCase();
  if (stem.endsWith('er')) stem = stem.slice(0, -2);
  if (stem.endsWith('bot')) stem = stem.slice(0, -3);
  return stem;
}

function botStem(name: string): string {
  const lower = name.toLowerCase();
  return lower.endsWith('bot') ? lower.slice(0, -3) : lower;
}

const named = (helper: Helper) => typeof helper.id === 'string' && typeof helper.name === 'string';

function companionNode(helper: Helper, children: readonly TopologyNode[]): TopologyNode {
  return {
    id: helper.id,
    name: helper.name,
    role: 'companion',
    status: memberStatus(helper.status),
    color: helper.color || palette.warm,
    children,
    pinned: helper.is_pinned === true,
    cultivated: helper.is_cultivated === true,
    isCustom: helper.is_custom === true,
  };
}

/** The companion a bot goes under, or undefined when there is none to go under. */
export function parentOfBot(bot: Helper, companions: readonly Helper[]): Helper | undefined {
  const chosen = bot.parent_companion_id ? companions.find((c) => c.id === bot.parent_companion_id) : undefined;
  if (chosen) return chosen;
  const stem = botStem(bot.name);
  const byName = companions.find((c) => {
    const prefix = companionStem(c.name);
    return prefix.length >= 3 && stem.startsWith(prefix);
  });
  return byName ?? companions[0];
}

export function buildTree(helpers: readonly Helper[] | undefined, roster: readonly RosterLike[]): TopologyNode {
  const members = (helpers ?? []).filter(named);
  if (members.length === 0) {
    const children = roster
      .filter((entry) => entry.id !== ROOT_ID && entry.kind === undefined)
      .map<TopologyNode>((entry) => ({
        id: entry.id,
        name: entry.label,
        role: 'companion',
        status: 'idle',
        color: palette.warm,
        children: [],
      }));
    return { id: ROOT_ID, name: 'Olvy', role: 'lead companion', status: 'idle', color: LEAD_COLOR, children };
  }
  const lead = members.find(isLeadHelper);
  const companions = members.filter((m) => m.agent_type === 'companion' && !isLeadHelper(m));
  const botsOf = new Map<string, TopologyNode[]>(companions.map((c) => [c.id, []]));
  for (const bot of members.filter((m) => m.agent_type === 'bot')) {
    const parent = parentOfBot(bot, companions);
    if (!parent) continue;
    botsOf.get(parent.id)?.push({
      id: bot.id,
      name: bot.name,
      role: 'bot',
      status: memberStatus(bot.status),
      color: bot.color || parent.color || palette.warm,
      children: [],
    });
  }
  return {
    id: lead?.id ?? ROOT_ID,
    name: lead?.name ?? 'Olvy',
    role: 'lead companion',
    status: lead?.status === 'working' ? 'working' : 'idle',
    color: lead?.color || LEAD_COLOR,
    children: companions.map((c) => companionNode(c, botsOf.get(c.id) ?? [])),
  };
}

/** Every node with its parent, root first, parents before children. */
export function flatten(root: TopologyNode): { node: TopologyNode; parent: TopologyNode | null; depth: number }[] {
  const out: { node: TopologyNode; parent: TopologyNode | null; depth: number }[] = [];
  const walk = (node: TopologyNode, parent: TopologyNode | null, depth: number) => {
    out.push({ node, parent, depth });
    for (const child of node.children) walk(child, node, depth + 1);
  };
  walk(root, null, 0);
  return out;
}
