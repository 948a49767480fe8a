// The activity log's line for a tenant-stream event: what happened, in a verb
// and a short text, and the stage it belongs to when it is part of the main
// assistant's work.
import { useActivityLogStore, type ActivityEntry } from '../../stores/work-stores';
import { STAGE } from './process-stages';

export const LINE_LIMIT = 96;

type Payload = Readonly<Record<string, unknown>>;

/** Runs of white space made single spaces, trimmed, and at most 96 characters ending in "…" without a broken word. */
export function truncate(text: string): string {
  const flat = text.replace(/\s+/g, ' ').trim();
  if (flat.length <= LINE_LIMIT) return flat;
  let cut = flat.slice(0, LINE_LIMIT - 1);
  // The character after the cut tells whether the last word was cut through.
  if (flat[LINE_LIMIT - 1] !== ' ') {
    const lastSpace = cut.lastIndexOf(' ');
    if (lastSpace > 0) cut = cut.slice(0, lastSpace);
  }
  return `${cut.trimEnd()}…`;
}

/** A tool name as words: runs of "_" and "-" made spaces, trimmed, lower case. */
export const toolWords = (name: string): string => name.replace(/[_-]+/g, ' ').trim().toLowerCase();

const text = (value: unknown): string | undefined =>
  typeof value === 'string' && value.trim() !== '' ? value.trim() : undefined;
const idPart = (value: unknown): string | undefined =>
  text(value) ?? (typeof value === 'number' && Number.isFinite(value) ? String(value) : undefined);

const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

function progressLine(payload: Payload, t: number): ActivityEntry | null {
  const bot = text(payload.bot_name);
  if (!bot) return null;
  const tool = toolWords(text(payload.tool_name) ?? '');
  const status = text(payload.status_text);
  const words = (status ?? tool).split(' ').filter(Boolean);
  const verb = (words[0] ?? 'working').replace(/(…|\.)$/, '');
  const rest = words.slice(1).join(' ');
  return {
    id: `wstep-${bot}-${tool}-${t}`,
    at: t,
    verb: capitalised(verb) || 'Working',
    text: [bot, rest].filter(Boolean).join(' · '),
    stage: STAGE.analyze,
  };
}

function keptLine(payload: Payload, t: number): ActivityEntry | null {
  const label = text(payload.label) ?? text(payload.name) ?? text(payload.title);
  const type = text(payload.type) ?? text(payload.node_type);
  if (!label && !type) return null;
  const shown = label && type ? `${label} · ${type}` : (label ?? `a new ${type}`);
  return {
    id: `kept-${idPart(payload.id) ?? idPart(payload.node_id) ?? t}`,
    at: t,
    verb: 'Kept',
    text: shown,
    stage: null,
  };
}

type Line = Omit<ActivityEntry, 'at'> | null;

const lines: Record<string, (payload: Payload, t: number) => Line> = {
  task_progress: progressLine,
  task_failed: (p, t) => ({
    id: `wfail-${idPart(p.task_id) ?? t}`,
    verb: 'Help failed',
    text: `${text(p.companion_name) ?? 'A worker'}: ${text(p.error) ?? 'no reason given'}`,
    stage: STAGE.analyze,
  }),
  recurring_task_failed: (p, t) => ({
    id: `rfail-${idPart(p.task_id) ?? t}-${t}`,
    verb: 'Routine failed',
    text: text(p.error) ?? text(p.title) ?? 'a routine',
    stage: null,
  }),
  graph_node_added: keptLine,
  ke_artifact: (p, t) => ({
    id: `made-${idPart(p.entry_id) ?? t}`,
    verb: 'Produced',
    text: text(p.title) ?? 'an artifact',
    stage: null,
  }),
  knowledge_changed: (p, t) => {
    const action = text(p.action);
    if (action === 'deleted') return null;
    return {
      id: `ke-${action ?? 'updated'}-${idPart(p.entry_id) ?? t}-${t}`,
      verb: action === 'created' ? 'Knowledge added' : 'Knowledge updated',
      text: text(p.title) ?? 'an entry',
      stage: null,
    };
  },
  collection_sync_complete: (p, t) => {
    const tool = toolWords(text(p.tool_name) ?? '');
    return {
      id: `sync-${idPart(p.collection_id) ?? t}-${t}`,
      verb: 'Indexed',
      text: tool ? `${tool} collection` : 'a collection',
      stage: null,
    };
  },
  integration_connected: (p, t) => ({
    id: `conn-${text(p.provider) ?? 'app'}-${t}`,
    verb: 'Connected',
    text: text(p.provider) ?? 'an app',
    stage: null,
  }),
  integration_disconnected: (p, t) => ({
    id: `disc-${text(p.provider) ?? 'app'}-${t}`,
    verb: 'Disconnected',
    text: text(p.provider) ?? 'an app',
    stage: null,
  }),
  calendar_changed: (p, t) => ({
    id: `cal-${t}`,
    verb: 'Calendar',
    text: text(p.display_detail) ?? 'updated',
    stage: null,
  }),
};

/** The activity line of an event, or none when the event gives none. */
export function eventLine(type: string, payload: Payload, now: number): ActivityEntry | null {
  const line = Object.hasOwn(lines, type) ? lines[type]!(payload, now) : null;
  if (!line) return null;
  return { ...line, at: now, verb: truncate(line.verb), text: truncate(line.text) };
}

/** Turns an event into its line and puts it in the activity log. */
export function logEventLine(type: string, payload: Payload, now: number): ActivityEntry | null {
  const line = eventLine(type, payload, now);
  if (line) useActivityLogStore.getState().push(line);
  return line;
}
