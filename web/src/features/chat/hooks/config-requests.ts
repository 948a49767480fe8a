// Requests from configuration surfaces (a widget, a canvas node, a companion's
// card) become a message to the main assistant with a prefix that says where
// it comes from; the chat shows only the request, under a label.

export interface ConfigRequest {
  readonly message?: unknown;
  readonly source?: unknown;
  readonly slotId?: unknown;
  readonly name?: unknown;
  readonly id?: unknown;
  readonly parentName?: unknown;
  readonly cardId?: unknown;
  readonly nodeId?: unknown;
  readonly [key: string]: unknown;
}

const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

const LABELS: Readonly<Record<string, string>> = {
  widget_swap: 'Widget Config',
  config_popup: 'Config Request',
  companion_config: 'Companion Config',
  bot_config: 'Bot Config',
  dashboard_config: 'Dashboard Config',
  canvas_config: 'Canvas Config',
  validate_integration: 'Validate',
  skill_config: 'Skill Config',
};

export interface ConfigMessage {
  readonly text: string;
  readonly display: string;
  readonly source: string;
  readonly label: string;
  readonly name?: string;
}

export function configMessage(request: ConfigRequest): ConfigMessage | null {
  const message = filled(request.message);
  if (!message) return null;
  const source = filled(request.source) ?? 'widget_swap';
  const name = filled(request.name);
  const id = filled(request.id);
  const withId = id ? ` (${id})` : '';
  const quoted = `"${name}"`;
  let prefix: string;
  if (filled(request.slotId)) prefix = `[Widget config — slot: ${filled(request.slotId)}] `;
  else if (source === 'companion_config' && name) prefix = `[Companion config — ${name}${withId}] `;
  else if (source === 'bot_config' && name) {
    const parent = filled(request.parentName);
    prefix = `[Bot config — ${name}${withId}${parent ? `, parent: ${parent}` : ''}] `;
  } else if (source === 'dashboard_config' && name) {
    const card = filled(request.cardId);
    prefix = `[Dashboard config — ${quoted}${withId}${card ? `, card: ${card}` : ''}] `;
  } else if (source === 'canvas_config' && name) {
    const node = filled(request.nodeId);
    prefix = `[Canvas config — ${quoted}${withId}${node ? `, node: ${node}` : ''}] `;
  } else if (source === 'validate_integration' && name) prefix = `[Validate integration — ${quoted}] `;
  else if (source === 'skill_config' && name) prefix = `[Skill config — ${quoted}] `;
  else prefix = `[${source}] `;
  const base = LABELS[source] ?? source;
  return { text: prefix + message, display: message, source, label: name ? `${base} — ${name}` : base, name };
}
