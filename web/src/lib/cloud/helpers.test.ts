import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { accentOfAgent, ORCHESTRATOR_LOOK_KEY, useOrbThemeVersion } from '../../stores/orb-themes';
import { useSwarmStore } from '../../stores/swarm-store';
import { at, cloud } from '../../test/cloud';
import { queryClient } from '../query-client';
import {
  fetchHelpers,
  HELPERS_KEY,
  helpersQuery,
  registerHelpers,
  registerHelperUpdate,
  rosterUnchanged,
  type Helper,
} from './helpers';

const lead: Helper = { id: 'olvy', name: 'Olvy', color: '#FF6D00', agent_type: 'orchestrator', is_pinned: true };
const juno: Helper = { id: 'h-juno', name: 'Juno', color: '#4FC3F7', agent_type: 'companion' };
const storedLook = () => JSON.parse(localStorage.getItem(ORCHESTRATOR_LOOK_KEY) ?? 'null') as unknown;

describe('the helpers query', () => {
  it('is refetched every 30 s and fresh for 15 s', () => {
    expect(helpersQuery()).toMatchObject({ queryKey: ['helpers'], refetchInterval: 30_000, staleTime: 15_000 });
  });

  it('registers every member, the pinned lead included, and rebuilds the roster without it', async () => {
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([lead, juno, 'junk', { id: 'x' }])));
    const before = useOrbThemeVersion.getState().version;
    const helpers = await fetchHelpers();
    expect(useOrbThemeVersion.getState().version - before).toBe(2);
    expect(helpers.map((h) => h.id)).toEqual(['olvy', 'h-juno', 'x']);
    expect(storedLook()).toEqual({ id: 'olvy', name: 'Olvy', color: '#FF6D00' });
    expect(accentOfAgent('h-juno')).toBe('#4fc3f7');
    expect(useSwarmStore.getState().orchestrators.map((entry) => entry.id)).toEqual(['h-juno', 'brain', 'marketplace']);
  });

  it('builds the roster from the companions alone, as the chat views do, and registers the themes of the rest', async () => {
    const scout: Helper = {
      id: 'h-scout',
      name: 'Scout',
      color: '#8BC34A',
      agent_type: 'bot',
      parent_companion_id: 'h-juno',
    };
    const child: Helper = { id: 'h-kit', name: 'Kit', color: '#FFB300', parent_companion_id: 'h-juno' };
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([lead, juno, scout, child])));
    await fetchHelpers();
    expect(useSwarmStore.getState().orchestrators.map((entry) => entry.id)).toEqual(['h-juno', 'brain', 'marketplace']);
    expect(accentOfAgent('h-scout')).toBe('#8bc34a');
    expect(accentOfAgent('h-kit')).toBe('#ffb300');
  });

  it('leaves the roster as it is when the cloud names only bots', async () => {
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([lead, juno])));
    await fetchHelpers();
    const bot: Helper = { id: 'h-scout', name: 'Scout', agent_type: 'bot' };
    cloud.use(http.get(at('/helpers'), () => HttpResponse.json([bot])));
    await fetchHelpers();
    expect(useSwarmStore.getState().orchestrators.map((entry) => entry.id)).toEqual(['h-juno', 'brain', 'marketplace']);
  });
});

describe('keeping the roster in step', () => {
  const olvy: Helper = { id: 'olvy', name: 'Olvy', agent_type: 'orchestrator', is_orchestrator: true };
  const pax: Helper = { id: 'h-pax', name: 'Pax', agent_type: 'companion' };

  it('rebuilds only when the list brings other companions or another number of them', () => {
    const rebuild = vi.spyOn(useSwarmStore.getState(), 'setOrchestratorsFromHelpers');
    registerHelpers([olvy, juno, pax]);
    expect(rebuild).toHaveBeenCalledTimes(1);
    registerHelpers([pax, olvy, juno, { id: 'h-scout', name: 'Scout', agent_type: 'bot' }]);
    expect(rebuild).toHaveBeenCalledTimes(1);
    registerHelpers([olvy, juno]);
    expect(rebuild).toHaveBeenCalledTimes(2);
    expect(useSwarmStore.getState().orchestrators.map((entry) => entry.id)).toEqual([
      'olvy',
      'brain',
      'marketplace',
      'h-juno',
    ]);
  });

  it('names the same companions in another order as unchanged, a different count or set as changed', () => {
    expect(rosterUnchanged(['b', 'a'], ['a', 'b'], 2)).toBe(true);
    expect(rosterUnchanged(['b', 'a'], ['a', 'b'], null)).toBe(false);
    expect(rosterUnchanged(['b', 'a'], ['a', 'b'], 3)).toBe(false);
    expect(rosterUnchanged(['b', 'c'], ['a', 'b'], 2)).toBe(false);
  });
});

describe('a companion update', () => {
  it.each([
    [
      'a new colour of the lead',
      { companion_id: 'olvy', color: '#26d968' },
      { id: 'olvy', name: 'Olvy', color: '#26d968' },
      ['olvy', '#26d968'],
    ],
    [
      'a rename of the lead, which keeps its colour',
      { id: 'olvy', name: 'Nova' },
      { id: 'olvy', name: 'Nova', color: '#FF6D00' },
      ['nova', '#ff6d00'],
    ],
    ['a companion recoloured', { id: 'h-juno', name: 'Juno', color: '#123456' }, null, ['juno', '#123456']],
    ['an update that names neither', { id: 'h-juno', role: 'writer' }, null, ['juno', '#4fc3f7']],
  ])('registers %s', (_case, update, look, [key, accent]) => {
    queryClient.setQueryData(HELPERS_KEY, [lead, juno]);
    registerHelperUpdate({ id: 'h-juno', name: 'Juno', color: '#4FC3F7' });
    localStorage.removeItem(ORCHESTRATOR_LOOK_KEY);
    registerHelperUpdate(update);
    expect(storedLook()).toEqual(look);
    expect(accentOfAgent(key!)).toBe(accent);
  });
});
