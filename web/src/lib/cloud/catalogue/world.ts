// The companion world, dashboards, memory and work reports.
import { op, record } from './core';

export interface MemoryGraphQuery {
  readonly level?: number;
  /** West, south, east, north. */
  readonly bbox?: readonly number[];
  readonly limit?: number;
}

export const world = {
  listRegions: op('GET', '/world/regions'),
  getRegion: op('GET', '/world/regions/{regionId}'),
  createRegion: op('POST', '/world/regions', record),
  updateRegion: op('PATCH', '/world/regions/{regionId}', record),
  deleteRegion: op('DELETE', '/world/regions/{regionId}'),
  getSnapshot: op('GET', '/world/snapshot'),
};

export const worldSync = {
  connectGithub: op('POST', '/world/sync/github', record),
  listGithubRepos: op('GET', '/world/sync/github/repos'),
  syncGithubRepo: op('POST', '/world/sync/github/sync', record),
  disconnectGithubRepo: op('DELETE', '/world/sync/github/repos/{repoId}'),
};

export const dashboards = {
  list: op('GET', '/dashboards'),
  get: op('GET', '/dashboards/{dashboardId}'),
  create: op('POST', '/dashboards', record),
  update: op('PATCH', '/dashboards/{dashboardId}', record),
  updateCards: op('PATCH', '/dashboards/{dashboardId}/cards', (cards: readonly unknown[]) => ({ body: { cards } })),
  reorder: op('POST', '/dashboards/reorder', (dashboardIds: readonly string[]) => ({
    body: { dashboard_ids: dashboardIds },
  })),
  updateCanvas: op('PATCH', '/dashboards/{dashboardId}/canvas', record),
  delete: op('DELETE', '/dashboards/{dashboardId}'),
};

export const memory = {
  list: op('GET', '/memory'),
  add: op('POST', '/memory', (helperId: string, helperName: string, content: string, memoryType: string = 'fact') => ({
    query: {
      helper_id: helperId,
      helper_name: helperName,
      memory_type: memoryType,
      content,
      source: 'explicit_told',
    },
  })),
  forget: op('DELETE', '/memory/{memoryId}'),
  bulkForget: op('POST', '/memory/forget', record),
  resetAll: op('DELETE', '/memory/all'),
};

export const memoryGraph = {
  snapshot: op('GET', '/memory-graph', (query: MemoryGraphQuery = {}) => ({
    query: { level: query.level, bbox: query.bbox, limit: query.limit },
  })),
  node: op('GET', '/memory-graph/nodes/{nodeId}'),
};

export const workReports = {
  tileSummary: op('GET', '/work-reports/tile-summary', (helperId: string, period: string) => ({
    query: { helper_id: helperId, period },
  })),
};

export const catalog = {
  get: op('GET', '/catalog'),
};
