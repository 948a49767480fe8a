// The one list of widget types a card dashboard can hold: how each is offered,
// the grid size of a new card, and the view that draws it.
import type { ComponentType } from 'react';
import {
  Activity,
  Calendar,
  ChartColumn,
  CircleCheck,
  File,
  FileText,
  Frame,
  Gauge,
  Hash,
  ListTodo,
  MessageSquare,
  Plug,
  Puzzle,
  ScrollText,
  StickyNote,
  Table,
  TriangleAlert,
  Users,
  Webhook,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { ActivityLogWidget } from './activity-log';
import { BarChartWidget } from './bar-chart';
import { CalendarCardWidget } from './calendar-card';
import { CompanionsWidget } from './companions';
import { CompletedTasksWidget } from './completed-tasks';
import { ConversationsWidget } from './conversations';
import { DataTableWidget } from './data-table';
import { DispatchTasksWidget } from './dispatch-tasks';
import { DocumentFeedWidget } from './document-feed';
import { CanvasEmbedWidget, DocumentEmbedWidget } from './embeds';
import { ErrorConsoleWidget } from './error-console';
import { IntegrationDataWidget } from './integration-data';
import { NotesWidget } from './notes';
import { SchemaCardWidget } from './schema-card';
import { StatCounterWidget } from './stat-counter';
import { SystemMetricsWidget } from './system-metrics';
import { UsageWidget } from './usage';
import { WebhookFeedWidget } from './webhook-feed';
import { WorldHealthWidget } from './world-health';

export type WidgetCategory = 'system' | 'content' | 'data' | 'integrations' | 'embed';

export interface WidgetViewProps {
  readonly config: Readonly<Record<string, unknown>>;
  /** The card's size: "standard" or "compact" on the grid. */
  readonly size: 'standard' | 'compact' | (string & {});
  /** Called with the widget's whole new config to have it saved. */
  readonly onConfigChange?: (config: Record<string, unknown>) => void;
}

export interface WidgetDefinition {
  readonly type: string;
  readonly label: string;
  readonly description: string;
  readonly category: WidgetCategory;
  /** Grid columns and rows of a new card. */
  readonly defaultSize: { readonly w: number; readonly h: number };
  readonly icon: LucideIcon;
  readonly View: ComponentType<WidgetViewProps>;
}

const define = (
  type: string,
  label: string,
  description: string,
  category: WidgetCategory,
  [w, h]: readonly [number, number],
  icon: LucideIcon,
  View: ComponentType<WidgetViewProps>,
): WidgetDefinition => ({ type, label, description, category, defaultSize: { w, h }, icon, View });

export const WIDGET_DEFINITIONS: readonly WidgetDefinition[] = [
  define('swarm_health', 'World Health', 'Database, API, agent status', 'system', [4, 4], Activity, WorldHealthWidget),
  define(
    'inflight_tasks',
    'Dispatch Tasks',
    'Active task dispatch queue',
    'system',
    [4, 4],
    ListTodo,
    DispatchTasksWidget,
  ),
  define(
    'completed_tasks',
    'Completed Tasks',
    'Task completion history',
    'system',
    [4, 4],
    CircleCheck,
    CompletedTasksWidget,
  ),
  define(
    'metrics',
    'System Metrics',
    'Inflight, completed, event rate, avg duration',
    'system',
    [4, 3],
    Gauge,
    SystemMetricsWidget,
  ),
  define('usage', 'Usage', 'Session usage and weekly activity', 'system', [4, 4], Zap, UsageWidget),
  define('activity_log', 'Activity Log', 'Real-time event stream', 'system', [4, 5], ScrollText, ActivityLogWidget),
  define(
    'error_console',
    'Error Console',
    'Grouped error log with timestamps',
    'system',
    [4, 4],
    TriangleAlert,
    ErrorConsoleWidget,
  ),
  define(
    'conversations',
    'Recent Conversations',
    'Latest chat threads',
    'content',
    [4, 4],
    MessageSquare,
    ConversationsWidget,
  ),
  define('knowledge_feed', 'Document Feed', 'Recent documents', 'content', [4, 4], FileText, DocumentFeedWidget),
  define('companions', 'Companions', 'Your AI team status', 'content', [4, 3], Users, CompanionsWidget),
  define('markdown', 'Notes', 'Custom text notes', 'content', [4, 3], StickyNote, NotesWidget),
  define('stat_counter', 'Stat Counter', 'Single metric with trend indicator', 'data', [3, 3], Hash, StatCounterWidget),
  define(
    'bar_chart',
    'Bar Chart',
    'Bar chart from webhook or integration',
    'data',
    [6, 4],
    ChartColumn,
    BarChartWidget,
  ),
  define('data_table', 'Data Table', 'Tabular data from any source', 'data', [6, 4], Table, DataTableWidget),
  define(
    'calendar',
    'Calendar',
    'Multi-source calendar with events',
    'integrations',
    [4, 5],
    Calendar,
    CalendarCardWidget,
  ),
  define(
    'webhook_feed',
    'Webhook Feed',
    'Live webhook event stream',
    'integrations',
    [4, 4],
    Webhook,
    WebhookFeedWidget,
  ),
  define(
    'integration_data',
    'Integration Data',
    'Live data from connected services',
    'integrations',
    [4, 3],
    Plug,
    IntegrationDataWidget,
  ),
  define('canvas_embed', 'Canvas', 'Embedded canvas preview', 'embed', [6, 4], Frame, CanvasEmbedWidget),
  define('document_embed', 'Document', 'Document preview', 'embed', [4, 4], File, DocumentEmbedWidget),
  define('schema', 'Custom Widget', 'User-defined widget from data bindings', 'data', [4, 4], Puzzle, SchemaCardWidget),
];

const byType = new Map(WIDGET_DEFINITIONS.map((definition) => [definition.type, definition]));

/** The definition of a type; undefined for a type the catalogue does not know. */
export const getWidgetDefinition = (type: string): WidgetDefinition | undefined => byType.get(type);

export interface WidgetCategoryGroup {
  readonly category: string;
  readonly label: string;
  readonly widgets: readonly WidgetDefinition[];
}

const CATEGORY_ORDER: readonly string[] = ['system', 'content', 'data', 'integrations', 'embed'];

const rank = (category: string) => {
  const at = CATEGORY_ORDER.indexOf(category);
  return at === -1 ? CATEGORY_ORDER.length : at;
};

/** The definitions grouped by category, in the catalogue's category order, each group in table order. */
export function widgetCategories(definitions: readonly WidgetDefinition[] = WIDGET_DEFINITIONS): WidgetCategoryGroup[] {
  const groups = new Map<string, WidgetDefinition[]>();
  for (const definition of definitions) {
    const group = groups.get(definition.category) ?? [];
    group.push(definition);
    groups.set(definition.category, group);
  }
  return [...groups.entries()]
    .sort(([a], [b]) => rank(a) - rank(b))
    .map(([category, widgets]) => ({
      category,
      label: category.charAt(0).toUpperCase() + category.slice(1),
      widgets,
    }));
}
