// The records the chat state is made of. Every per-companion map is keyed by
// the agent slug: the companion's name in lower case ("olvy" for the main assistant).

export type StepPhase = 'received' | 'executing' | 'reviewing' | 'complete' | 'failed';

export type WsStatus = 'disconnected' | 'connecting' | 'connected' | 'error';

/** A chip under a message; every field may be missing. */
export interface ChatArtifact {
  readonly type?: string;
  readonly title?: string;
  readonly action_label?: string;
  readonly action_type?: string;
  readonly action_target?: string;
}

export interface AckApproval {
  readonly approvalId: string;
  readonly askText: string;
  readonly doneText: string;
  readonly danger: boolean;
  readonly resolved?: boolean;
}

/** One live work step of a turn. */
export interface StatusAck {
  readonly id: string;
  readonly agentSlug: string;
  readonly text: string;
  readonly phase: StepPhase;
  /** ms since the epoch */
  readonly timestamp: number;
  readonly startedAt?: number;
  readonly color?: string;
  readonly botName?: string;
  readonly toolName?: string;
  readonly detail?: string;
  readonly ok?: boolean;
  readonly durationMs?: number;
  readonly resultPreview?: string;
  readonly approval?: AckApproval;
}

export interface IntegrationConnectPrompt {
  readonly toolkit: string;
  readonly displayName: string;
  readonly authUrl: string;
  readonly logoUrl: string;
}

export interface ChatAttachment {
  readonly id: string;
  readonly name: string;
  readonly size: number;
}

/** One bubble or status line. */
export interface ChatMessage {
  readonly id: string;
  readonly role: 'user' | 'assistant';
  /** Plain text, not Markdown. */
  readonly content: string;
  /** ISO 8601 */
  readonly timestamp: string;
  readonly agentSlug: string;
  /** Absent means "web". */
  readonly channel?: string;
  readonly statusPhase?: StepPhase;
  readonly artifacts?: readonly ChatArtifact[];
  readonly toolTrail?: readonly StatusAck[];
  readonly attachments?: readonly ChatAttachment[];
  readonly configSource?: string;
  readonly configSourceLabel?: string;
  readonly queuedCaption?: string;
  readonly botAck?: boolean;
  readonly integrationConnect?: IntegrationConnectPrompt;
}

export interface ByoAuthError {
  readonly agentSlug: string;
  readonly messageId: string;
  readonly error: string;
}

/** A step waiting for the user's decision. */
export const isPendingApproval = (ack: StatusAck): boolean =>
  ack.approval !== undefined && ack.approval.resolved !== true;

/** A reply: an assistant message that is not a status line. */
export const isReply = (message: ChatMessage): boolean => message.role === 'assistant' && message.channel !== 'status';

/** A step as it is filed once its turn is over: finished, unless it failed. */
export const frozen = (ack: StatusAck): StatusAck =>
  ack.phase === 'failed' || ack.phase === 'complete' ? ack : { ...ack, phase: 'complete' };
