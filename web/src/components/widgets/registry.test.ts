// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { getWidgetDefinition, widgetCategories, WIDGET_DEFINITIONS, type WidgetDefinition } from './registry';

const TABLE: readonly [string, string, string, string, number, number][] = [
  ['swarm_health', 'World Health', 'Database, API, agent status', 'system', 4, 4],
  ['inflight_tasks', 'Dispatch Tasks', 'Active task dispatch queue', 'system', 4, 4],
  ['completed_tasks', 'Completed Tasks', 'Task completion history', 'system', 4, 4],
  ['metrics', 'System Metrics', 'Inflight, completed, event rate, avg duration', 'system', 4, 3],
  ['usage', 'Usage', 'Session usage and weekly activity', 'system', 4, 4],
  ['activity_log', 'Activity Log', 'Real-time event stream', 'system', 4, 5],
  ['error_console', 'Error Console', 'Grouped error log with timestamps', 'system', 4, 4],
  ['conversations', 'Recent Conversations', 'Latest chat threads', 'content', 4, 4],
  ['knowledge_feed', 'Document Feed', 'Recent documents', 'content', 4, 4],
  ['companions', 'Companions', 'Your AI team status', 'content', 4, 3],
  ['markdown', 'Notes', 'Custom text notes', 'content', 4, 3],
  ['stat_counter', 'Stat Counter', 'Single metric with trend indicator', 'data', 3, 3],
  ['bar_chart', 'Bar Chart', 'Bar chart from webhook or integration', 'data', 6, 4],
  ['data_table', 'Data Table', 'Tabular data from any source', 'data', 6, 4],
  ['calendar', 'Calendar', 'Multi-source calendar with events', 'integrations', 4, 5],
  ['webhook_feed', 'Webhook Feed', 'Live webhook event stream', 'integrations', 4, 4],
  ['integration_data', 'Integration Data', 'Live data from connected services', 'integrations', 4, 3],
  ['canvas_embed', 'Canvas', 'Embedded canvas preview', 'embed', 6, 4],
  ['document_embed', 'Document', 'Document preview', 'embed', 4, 4],
  ['schema', 'Custom Widget', 'User-defined widget from data bindings', 'data', 4, 4],
];

describe('widget registry', () => {
  it('holds every widget type in table order with its label, description, category and size', () => {
    expect(
      WIDGET_DEFINITIONS.map((d) => [d.type, d.label, d.description, d.category, d.defaultSize.w, d.defaultSize.h]),
    ).toEqual(TABLE);
    for (const definition of WIDGET_DEFINITIONS) {
      expect(definition.icon).toBeTruthy();
      expect(definition.View).toBeTruthy();
    }
  });

  it('finds a definition by type, and nothing for an unknown type', () => {
    expect(getWidgetDefinition('bar_chart')?.defaultSize).toEqual({ w: 6, h: 4 });
    expect(getWidgetDefinition('nope')).toBeUndefined();
  });

  it('groups the widgets by category in the catalogue order, the custom widget after the data table', () => {
    const groups = widgetCategories();
    expect(groups.map((g) => g.label)).toEqual(['System', 'Content', 'Data', 'Integrations', 'Embed']);
    expect(groups.find((g) => g.category === 'data')?.widgets.map((w) => w.type)).toEqual([
      'stat_counter',
      'bar_chart',
      'data_table',
      'schema',
    ]);
  });

  it('puts an unknown category last', () => {
    const odd = { ...WIDGET_DEFINITIONS[0], type: 'odd', category: 'extras' } as unknown as WidgetDefinition;
    const groups = widgetCategories([odd, ...WIDGET_DEFINITIONS]);
    expect(groups.map((g) => g.label)).toEqual(['System', 'Content', 'Data', 'Integrations', 'Embed', 'Extras']);
  });
});
