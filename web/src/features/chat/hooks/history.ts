// How the cloud's stored messages become chat messages: which are shown, under
// which id and channel, and what of their text the user sees.
import type { ChatArtifact, ChatAttachment, ChatMessage, StatusAck, StepPhase } from '../../../stores/chat-store';

type Raw = Readonly<Record<string, unknown>>;

const record = (value: unknown): Raw =>
  typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Raw) : {};
const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);
const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

export const HISTORY_LIMIT = 200;
export const REFRESH_LIMIT = 10;
export const REFRESH_LOOKBACK_MS = 15_000;
export const DUPLICATE_WINDOW_MS = 120_000;

/** "status" for status lines, "voice" for spoken input, else the stored channel, else "web". */
export function channelOf(message: Raw): string {
  if (message.content_type === 'status') return 'status';
  if (message.input_modality === 'voice') return 'voice';
  return filled(message.channel) ?? 'web';
}

/** Removes a trailing "[WEBHOOK_CONTEXT … [/WEBHOOK_CONTEXT]" block and the line breaks before it. */
export function stripWebhookBlock(content: string): string {
  const end = '[/WEBHOOK_CONTEXT]';
  if (!content.endsWith(end)) return content;
  const start = content.lastIndexOf('[WEBHOOK_CONTEXT');
  if (start < 0) return content;
  return content.slice(0, start).replace(/[\r\n]+$/, '');
}

/** Removes a leading "[…]" and the spaces after it. */
export function stripBracketPrefix(content: string): string {
  if (!content.startsWith('[')) return content;
  const close = content.indexOf(']');
  return close < 0 ? content : content.slice(close + 1).replace(/^ +/, '');
}

export function mapAttachments(list: unknown): ChatAttachment[] | undefined {
  if (!Array.isArray(list) || list.length === 0) return undefined;
  return list.map((item) => {
    const a = record(item);
    const size = typeof a.size_bytes === 'number' ? a.size_bytes : typeof a.size === 'number' ? a.size : 0;
    return { id: text(a.file_id) ?? '', name: filled(a.name) ?? 'file', size };
  });
}

export function mapArtifacts(artifact: unknown): ChatArtifact[] | undefined {
  const value = record(artifact);
  if (Array.isArray(value.artifacts)) return value.artifacts.map((a) => record(a) as ChatArtifact);
  return Object.keys(value).length > 0 ? [value as ChatArtifact] : undefined;
}

function mapTrail(trail: unknown, messageId: string, slug: string): StatusAck[] | undefined {
  if (!Array.isArray(trail) || trail.length === 0) return undefined;
  return trail.map((item, index) => {
    const e = record(item);
    return {
      id: `trail-${messageId}-${index}`,
      agentSlug: slug,
      text: text(e.text) ?? '',
      phase: (filled(e.phase) as StepPhase | undefined) ?? 'complete',
      timestamp: 0,
      ...(text(e.color) !== undefined ? { color: text(e.color) } : {}),
      ...(text(e.tool_name) !== undefined ? { toolName: text(e.tool_name) } : {}),
      ...(text(e.detail) !== undefined ? { detail: text(e.detail) } : {}),
      ...(typeof e.ok === 'boolean' ? { ok: e.ok } : {}),
      ...(typeof e.duration_ms === 'number' ? { durationMs: e.duration_ms } : {}),
      ...(text(e.result_preview) !== undefined ? { resultPreview: text(e.result_preview) } : {}),
    };
  });
}

/** The done-text an approval message shows; the approvals view supplies it. */
export type ApprovalText = (tool: string, detail: string) => string | undefined;

/** The chat message of a stored message, or null for one that is not shown. */
export function historyMessage(raw: unknown, slug: string, approvalText?: ApprovalText): ChatMessage | null {
  const message = record(raw);
  const extra = record(message.extra_data);
  if (extra.synthetic || message.content_type === 'approval') return null;
  const cloudId = text(message.id) ?? '';
  const clientId = filled(extra.client_id);
  const inbound = message.direction === 'inbound';
  const channel = channelOf(message);
  let content = text(message.content) ?? '';
  let configSource = filled(extra.config_source);
  let configSourceLabel = filled(extra.config_source_label);
  if (inbound && configSource) content = stripBracketPrefix(content);
  if (extra.automation) {
    const name = filled(extra.automation_name) ?? 'Automation';
    configSourceLabel = `Automation: ${name}`;
    configSource = configSource ?? 'automation';
    content = filled(extra.prompt) ?? name;
  }
  const tool = filled(extra.approval_tool);
  if (tool) content = approvalText?.(tool, text(extra.approval_detail) ?? '') ?? content;
  content = stripWebhookBlock(content);

  const attachments = mapAttachments(extra.attachments);
  const artifacts = mapArtifacts(message.artifact);
  const toolTrail = mapTrail(extra.tool_trail, cloudId, slug);
  return {
    id: clientId ?? cloudId,
    role: inbound ? 'user' : 'assistant',
    content,
    timestamp: text(message.sent_at) ?? '',
    agentSlug: slug,
    channel,
    ...(channel === 'status'
      ? { statusPhase: (filled(extra.status_phase) as StepPhase | undefined) ?? 'executing' }
      : {}),
    ...(clientId?.startsWith('bot-done') ? { botAck: true } : {}),
    ...(attachments ? { attachments } : {}),
    ...(configSource ? { configSource } : {}),
    ...(configSourceLabel ? { configSourceLabel } : {}),
    ...(artifacts ? { artifacts } : {}),
    ...(toolTrail ? { toolTrail } : {}),
  };
}

/**
 * The replies of a refresh that are new to the chat: not the user's, not older
 * than 15 s before `since`, not shown already under their id, and not a text
 * shown within two minutes of it under another id (the stream showed it).
 */
export function refreshedReplies(
  raw: unknown,
  slug: string,
  shown: readonly ChatMessage[],
  since?: number,
): ChatMessage[] {
  if (!Array.isArray(raw)) return [];
  const ids = new Set(shown.map((m) => m.id));
  const fresh: ChatMessage[] = [];
  for (const item of raw) {
    const message = record(item);
    const extra = record(message.extra_data);
    if (message.direction === 'inbound' || extra.synthetic) continue;
    const sentAt = Date.parse(text(message.sent_at) ?? '');
    if (since !== undefined && Number.isFinite(sentAt) && sentAt < since - REFRESH_LOOKBACK_MS) continue;
    let content = text(message.content) ?? '';
    if (extra.automation && content.startsWith('[Automation:')) content = stripBracketPrefix(content);
    content = stripWebhookBlock(content);
    const id = filled(extra.client_id) ?? text(message.id) ?? '';
    if (ids.has(id) || content === '') continue;
    const trimmed = content.trim();
    const repeated = shown.some(
      (m) => m.content.trim() === trimmed && Math.abs(Date.parse(m.timestamp) - sentAt) < DUPLICATE_WINDOW_MS,
    );
    if (repeated) continue;
    const channel = channelOf(message);
    const artifacts = mapArtifacts(message.artifact);
    fresh.push({
      id,
      role: 'assistant',
      content,
      timestamp: text(message.sent_at) ?? '',
      agentSlug: slug,
      channel,
      ...(channel === 'status'
        ? { statusPhase: (filled(extra.status_phase) as StepPhase | undefined) ?? 'executing' }
        : {}),
      ...(artifacts ? { artifacts } : {}),
    });
  }
  return fresh;
}
