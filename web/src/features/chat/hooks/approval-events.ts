// A companion's request to run a tool that needs the user's consent, and its
// resolution: the drawer opens on that companion, the chat gets a step the user
// answers, and a notification tells of it unless that companion is in focus.
import { approvalText } from '../../../lib/approvals/approval-text';
import type { Clock } from '../../../lib/clock';
import type { ChatState } from '../../../stores/chat-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { accentOfAgent } from '../../../stores/orb-themes';
import { useSwarmStore } from '../../../stores/swarm-store';
import type { StreamHandlers } from './event-routes';
import type { Payload, StreamContext } from './stream-context';

export const DRAWER_OPEN_EVENT = 'olvy-drawer-open';
export const APPROVAL_TYPE = 'approval';
const TOOL_INPUT_MAX = 80;

const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

/** The focused orchestrator's slug: its label in lower case. */
function focusedSlug(): string {
  const { orchestrators, focusIndex } = useSwarmStore.getState();
  return (orchestrators[focusIndex]?.label ?? 'olvy').toLowerCase();
}

function toolInputText(payload: Payload, detail: string): string | undefined {
  if (detail !== '') return detail;
  const input = payload.tool_input;
  if (typeof input === 'string') return input;
  if (input === undefined || input === null) return undefined;
  try {
    return JSON.stringify(input).slice(0, TOOL_INPUT_MAX);
  } catch {
    return undefined;
  }
}

export function createApprovalHandlers(state: {
  readonly chat: () => ChatState;
  readonly clock: Clock;
  readonly context: StreamContext;
}): Partial<StreamHandlers> {
  const { chat, clock, context } = state;

  const request = (payload: Payload) => {
    const approvalId = filled(payload.approval_id);
    if (approvalId === undefined) return;
    const helperName = filled(payload.helper_name);
    const slug = helperName?.toLowerCase() ?? 'olvy';
    const toolName = filled(payload.tool_name) ?? 'unknown';
    const words = filled(payload.display_tool) ?? toolName.replace(/_/g, ' ');
    const detail = filled(payload.display_detail) ?? '';
    const phrase = approvalText(toolName, detail);
    context.raise(DRAWER_OPEN_EVENT, { source: 'approval', companionSlug: slug });
    if (focusedSlug() !== slug) {
      const toolInput = toolInputText(payload, detail);
      useNotificationStore.getState().push({
        id: `approval-${approvalId}`,
        type: APPROVAL_TYPE,
        agentName: helperName ?? filled(payload.companion_name) ?? 'Companion',
        summary: `Requesting permission to ${words.toLowerCase()}`,
        timestamp: new Date(clock.now()).toISOString(),
        approvalId,
        toolName,
        ...(toolInput !== undefined ? { toolInput } : {}),
        companionSlug: slug,
      });
    }
    chat().addStatusAck({
      id: `approval-${approvalId}`,
      agentSlug: slug,
      text: phrase.ask,
      phase: 'received',
      timestamp: clock.now(),
      color: accentOfAgent(slug),
      approval: { approvalId, askText: phrase.ask, doneText: phrase.done, danger: phrase.danger },
    });
    if (chat().thinkingAgent === slug) chat().setThinkingAgent(null);
  };

  const resolved = (payload: Payload) => {
    const approvalId = filled(payload.approval_id);
    if (approvalId === undefined) return;
    const result = payload.approved === true ? 'approved' : 'denied';
    useNotificationStore.getState().resolveApproval(approvalId, result);
    chat().resolveApprovalAck(approvalId, result);
  };

  return { tool_approval_request: request, tool_approval_resolved: resolved };
}
