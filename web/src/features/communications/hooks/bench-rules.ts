// The test benches' data and rules: the agents' configuration, the voices, the
// property search and the tool activity list.
import type { AgentChannelConfig, AgentSettings, Property } from '../../../lib/cloud/agent-config';

export type AgentChannel = 'phone' | 'sms';

/** One setting saved on its own. */
export type AgentPatch = { readonly name: string } | { readonly persona: string } | { readonly config: AgentSettings };

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;
const text = (value: unknown) => (typeof value === 'string' ? value : '');

export interface Voice {
  readonly id: string;
  readonly name: string;
  readonly adjectives: string;
}

export function voicesOf(answer: unknown): Voice[] {
  const list = isObject(answer) && Array.isArray(answer.voices) ? answer.voices : [];
  return list
    .filter(isObject)
    .map((v) => ({ id: text(v.id), name: text(v.name), adjectives: text(v.adjectives) }))
    .filter((v) => v.id !== '');
}

/** The phone agent's voice when it is offered, else the first voice. */
export function initialVoice(voices: readonly Voice[], config: AgentChannelConfig | null): string | null {
  const saved = config?.phone?.config?.phone_voice_id;
  if (saved && voices.some((v) => v.id === saved)) return saved;
  return voices[0]?.id ?? null;
}

export const PROPERTY_MATCH_LIMIT = 15;

/** Unselected properties whose name, a space and address hold the text, ignoring case. */
export function matchingProperties(all: readonly Property[], selected: readonly string[], search: string): Property[] {
  const needle = search.toLowerCase();
  if (needle === '') return [];
  return all
    .filter((p) => !selected.includes(p.property_id))
    .filter((p) => `${p.name} ${p.address}`.toLowerCase().includes(needle))
    .slice(0, PROPERTY_MATCH_LIMIT);
}

export interface ToolActivity {
  readonly id: string;
  readonly tool: string;
  readonly status: string;
  readonly preview: string;
  readonly channel: string;
  readonly at: number;
}

export const TOOL_ACTIVITY_LIMIT = 50;

/** The entry a `tool_executed` event's data adds, or null when it does not parse. */
export function toolActivityOf(data: string, id: string, at: number): ToolActivity | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(data);
  } catch {
    return null;
  }
  if (!isObject(parsed)) return null;
  return {
    id,
    tool: text(parsed.tool),
    status: text(parsed.status),
    preview: text(parsed.result_preview),
    channel: text(parsed.channel) || 'unknown',
    at,
  };
}

export const addToolActivity = (list: readonly ToolActivity[], entry: ToolActivity) =>
  [entry, ...list].slice(0, TOOL_ACTIVITY_LIMIT);

const two = (n: number) => String(n).padStart(2, '0');

export function clockTimeWithSeconds(at: number): string {
  const time = new Date(at);
  return `${two(time.getHours())}:${two(time.getMinutes())}:${two(time.getSeconds())}`;
}

/** Minutes, ":" and two-digit seconds. */
export const callCounter = (seconds: number) => `${Math.floor(seconds / 60)}:${two(seconds % 60)}`;
