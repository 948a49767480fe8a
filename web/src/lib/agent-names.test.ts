// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  getParentId,
  isOrchestrator,
  parseChildAgentFromDetail,
  registerAgents,
  resetAgentNames,
  resolveAgentId,
  resolveAgentName,
} from './agent-names';
import { runSessionEnd } from './session-end';

const researcherId = '3f2c9a10-7d4e-4b8a-9c1f-0a2b3c4d5e6f';
const team = [
  { name: 'Researcher', id: researcherId, agent_type: 'orchestrator' },
  { name: 'Scout-2', id: 'b-1', agent_type: 'bot', parent_companion_id: researcherId },
  { name: 'Helper', id: 'c-1', agent_type: 'companion', parent_companion_id: researcherId },
  { name: 'Lead', id: 'c-2', agent_type: 'companion', is_orchestrator: true, parent_companion_id: researcherId },
];

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  resetAgentNames();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('resolveAgentName', () => {
  it.each([
    ['Router', '_system'],
    ['ApifyClient', '_system'],
    ['unknown', '_unknown'],
    ['OLV_ORCHESTRATOR', 'olvy'],
    ['Olv', 'olvy'],
  ])('%s resolves to %s without a warning', (name, slug) => {
    expect(resolveAgentName(name)).toBe(slug);
    expect(warn).not.toHaveBeenCalled();
  });

  it('falls back to the lower case with one warning per name', () => {
    expect([resolveAgentName('Scout'), resolveAgentName('Scout')]).toEqual(['scout', 'scout']);
    expect(warn.mock.calls).toEqual([['[swarm] Unmapped agent name: "Scout" — using lowercase fallback']]);
  });

  it('resolves a registered name, slug and id to the slug', () => {
    registerAgents(team);
    expect(['RESEARCHER', 'researcher', researcherId].map(resolveAgentName)).toEqual([
      'researcher',
      'researcher',
      'researcher',
    ]);
  });
});

describe('registerAgents', () => {
  it('gives the id of a slug, and parents and orchestrators by the rules', () => {
    registerAgents(team);
    expect(resolveAgentId('researcher')).toBe(researcherId);
    // Short ids do not look like ids.
    expect(resolveAgentId('scout-2')).toBeUndefined();
    expect(['scout-2', 'helper', 'lead', 'researcher'].map(getParentId)).toEqual([
      'researcher',
      'olvy',
      'researcher',
      'olvy',
    ]);
    expect(['researcher', 'helper', 'scout-2', 'olvy'].map(isOrchestrator)).toEqual([true, true, false, true]);
  });

  it('forgets the companions at a session end', () => {
    registerAgents(team);
    runSessionEnd();
    expect(resolveAgentId('researcher')).toBeUndefined();
    expect(getParentId('scout-2')).toBe('olvy');
  });
});

it.each([
  ['spawned agent=scout-2 for search', 'scout-2'],
  ['agent=a agent=b', 'a'],
  ['no agent here', undefined],
])('parseChildAgentFromDetail(%j) is %j', (detail, name) => {
  expect(parseChildAgentFromDetail(detail)).toBe(name);
});
