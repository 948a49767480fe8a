// The tenant-stream events whose whole effect is refreshing caches, raising
// page events, keeping the modes and notes, and handing over to other views.
import { integrationKeys } from '../../../lib/cloud/integrations';
import { recurringTasksKey } from '../../../lib/cloud/recurring-tasks';
import { noteTexts, type Note } from './account-notes';
import type { Payload, StreamContext } from './stream-context';

export type StreamHandler = (payload: Payload, context: StreamContext) => void | Promise<void>;

export const CONFIG_CHANGED_EVENT = 'config-changed';
export const BYO_SETUP_PENDING_KEY = 'olvy_byo_setup_pending';
export const BYO_SETUP_NEEDED_EVENT = 'olvy-byo-setup-needed';

const CONFIGURE_PANELS = new Set(['you', 'olvy', 'together', 'abilities']);
const PLACES = new Set(['olvy', 'brain', 'marketplace']);

const textOf = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

function queueNotes(context: StreamContext, notes: readonly Note[]) {
  if (context.modes.inferenceMode !== 'claude_code') return;
  for (const note of notes) context.notes.queue(note.text, note.to);
}

/** "config-changed" with the event name and every payload key. */
const configChanged = (type: string) => (payload: Payload, context: StreamContext) =>
  context.raise(CONFIG_CHANGED_EVENT, { type, ...payload });

const refresh =
  (...keys: ReadonlyArray<(payload: Payload) => readonly unknown[]>): StreamHandler =>
  (payload, context) => {
    for (const key of keys) context.invalidate(key(payload));
  };

const reraise =
  (name: string, withPayload: boolean): StreamHandler =>
  (payload, context) =>
    context.raise(name, withPayload ? payload : undefined);

/** Cache clear, config changed and notes: the companion and bot events; a companion's also refetch the team. */
const rosterChange =
  (type: 'bot_created' | 'companion_created' | 'companion_deleted'): StreamHandler =>
  (payload, context) => {
    context.companionCache.clear();
    configChanged(type)(payload, context);
    queueNotes(context, noteTexts[type](payload));
    if (type !== 'bot_created') context.invalidate(['helpers']);
  };

const nothing: StreamHandler = () => {};

export const ownHandlers = {
  file_read_request: nothing,
  integration_suggestion: nothing,
  widget_layout_update: nothing,
  // Only the action bridge's and the communications view's own connections act on these.
  local_action_request: nothing,
  call_logged: nothing,
  // The library refresh is scheduled for it like for every library event.
  task_cancelled: nothing,

  bot_created: rosterChange('bot_created'),
  companion_created: rosterChange('companion_created'),
  companion_deleted: rosterChange('companion_deleted'),

  automations_changed: refresh(() => recurringTasksKey),
  integrations_changed: refresh(() => ['custom-integrations']),
  skills_changed: (payload, context) => {
    context.invalidate(['skills', payload.agent_id]);
    if (context.isDesktop) context.hooks.knowledgeMirrorEvent('skills_changed', payload);
  },
  skill_packs_changed: (payload, context) => {
    for (const key of ['skill-packs', 'skill-pack', 'skill-docs', 'skill-integrations']) context.invalidate([key]);
    queueNotes(context, noteTexts.skill_packs_changed(payload));
    if (context.isDesktop) context.hooks.knowledgeMirrorEvent('skill_packs_changed', payload);
  },
  tools_changed: (payload, context) => {
    configChanged('tools_changed')(payload, context);
    context.invalidate(['helper', payload.companion_id]);
    queueNotes(context, noteTexts.tools_changed(payload));
  },
  custom_tool_created: (payload, context) => {
    configChanged('custom_tool_created')(payload, context);
    queueNotes(context, noteTexts.custom_tool_created(payload));
  },
  integration_connected: (payload, context) => {
    context.invalidate(integrationKeys.list);
    configChanged('integration_connected')(payload, context);
    queueNotes(context, noteTexts.integration_connected(payload));
  },
  integration_disconnected: (payload, context) => {
    context.invalidate(integrationKeys.list);
    configChanged('integration_disconnected')(payload, context);
    queueNotes(context, noteTexts.integration_disconnected(payload));
  },
  collection_sync_complete: refresh(
    (p) => ['collection-records', p.collection_id],
    () => ['data-collections'],
  ),
  dashboard_changed: (payload, context) => {
    context.hooks.invalidateKnowledgeGraph();
    configChanged('dashboard_changed')(payload, context);
  },
  canvas_changed: (payload, context) => {
    context.hooks.invalidateKnowledgeGraph();
    configChanged('canvas_changed')(payload, context);
  },

  graph_node_added: reraise('olvy-graph-node-added', true),
  graph_node_moved: reraise('olvy-graph-node-moved', true),
  graph_node_removed: reraise('olvy-graph-node-removed', true),
  calendar_changed: reraise('olvy-calendar-changed', false),
  onboarding_checklist_changed: reraise('olvy-onboarding-checklist-changed', false),
  goals_changed: reraise('olvy-goals-changed', false),

  subscription_changed: (payload, context) => {
    const billing = textOf(payload.billing_mode);
    const inference = textOf(payload.inference_mode);
    const given: Record<string, string> = {};
    if (billing !== undefined) {
      context.modes.billingMode = billing;
      given.billing_mode = billing;
    }
    if (inference !== undefined) {
      context.modes.inferenceMode = inference;
      given.inference_mode = inference;
    }
    if (Object.keys(given).length > 0) context.updateUser(given);
    configChanged('subscription_changed')(payload, context);
    context.invalidate(['user']);
    context.invalidate(['companions']);
    if (billing === 'byo') {
      context.storage.set(BYO_SETUP_PENDING_KEY, 'byo');
      context.raise(BYO_SETUP_NEEDED_EVENT);
    }
  },

  machine_access_request: (payload, context) => {
    if (context.isDesktop) context.hooks.machineAccessRequest(payload);
  },

  open_configure: (payload, context) => {
    const section = textOf(payload.section)?.trim().toLowerCase();
    context.hooks.openConfigure(section && CONFIGURE_PANELS.has(section) ? section : 'olvy');
  },
  show_place: (payload, context) => {
    const place = textOf(payload.place)?.trim().toLowerCase();
    if (place && PLACES.has(place)) context.hooks.showPlace(place);
  },
} satisfies Record<string, StreamHandler>;
