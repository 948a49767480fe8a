// One slug for every way events and activity records name an agent: a display
// name in any case, its slug, its id, an old alias of the main assistant, or
// an internal service of the cloud. Filled from the companion list.
import { onSessionEnd } from './session-end';

export interface AgentRecord {
  readonly name?: string;
  readonly id?: string;
  readonly agent_type?: string;
  readonly parent_companion_id?: string | null;
  readonly is_orchestrator?: boolean;
}

const INITIAL_NAMES: ReadonlyArray<readonly [string, string]> = [
  ...['system', 'Spawner', 'Router', 'LLMClient', 'WebClient', 'ApifyClient'].map((n) => [n, '_system'] as const),
  ['unknown', '_unknown'],
  ...['olvy', 'Olvy', 'olv', 'Olv', 'olv_orchestrator'].map((n) => [n, 'olvy'] as const),
];

// Insertion order matters: the id of a slug is the first id-like name mapped to it.
const names = new Map<string, string>();
const parents = new Map<string, string>();
const orchestrators = new Set<string>();
const warned = new Set<string>();

/** Back to the built-in entries; runs at every session end, so one account's companions never name another's. */
export function resetAgentNames(): void {
  names.clear();
  for (const [name, slug] of INITIAL_NAMES) names.set(name, slug);
  parents.clear();
  orchestrators.clear();
  orchestrators.add('olvy');
  warned.clear();
}
resetAgentNames();
onSessionEnd(resetAgentNames);

export function registerAgents(records: readonly AgentRecord[]): void {
  const nameById = new Map<string, string>();
  for (const record of records) if (record.id && record.name) nameById.set(record.id, record.name);
  for (const record of records) {
    if (!record.name) continue;
    const slug = record.name.toLowerCase();
    names.set(record.name, slug);
    names.set(slug, slug);
    if (record.id) names.set(record.id, slug);
    if (record.agent_type !== 'bot') orchestrators.add(slug);
    const parentName = record.parent_companion_id ? nameById.get(record.parent_companion_id) : undefined;
    if (parentName) parents.set(slug, parentName.toLowerCase());
    if (record.agent_type === 'companion' && !record.is_orchestrator) parents.set(slug, 'olvy');
  }
}

export function resolveAgentName(name: string): string {
  const known = names.get(name) ?? names.get(name.toLowerCase());
  if (known !== undefined) return known;
  if (!warned.has(name)) {
    warned.add(name);
    console.warn(`[swarm] Unmapped agent name: "${name}" — using lowercase fallback`);
  }
  return name.toLowerCase() || 'unknown';
}

export const getParentId = (slug: string): string => parents.get(slug) ?? 'olvy';

const ID_LIKE = /^[0-9a-f-]{20,}$/i;

export function resolveAgentId(slug: string): string | undefined {
  for (const [name, mapped] of names) if (mapped === slug && name !== slug && ID_LIKE.test(name)) return name;
  return undefined;
}

export const isOrchestrator = (slug: string): boolean => orchestrators.has(slug);

/** The name after the first "agent=" in an activity detail. */
export function parseChildAgentFromDetail(detail: string): string | undefined {
  return /agent=(\S+)/.exec(detail)?.[1];
}
