// Stream events whose effects belong to views not built yet: replies, work
// progress and delegation, approvals, voice and local inference. They are
// received and dropped until their owner passes its handlers to the
// connection; this list is the whole of what is still missing.
import type { StreamHandler } from './stream-handlers';
import { relayToVoice } from './voice-relay';

const notYet: StreamHandler = () => {};

export const laterHandlers = {
  // Replies of the conversation engine.
  message_start: notYet,
  message_delta: notYet,
  message_end: notYet,
  message_artifacts: notYet,
  mirror_inbound: notYet,
  mirror_outbound: notYet,
  companion_updated: notYet,
  // The engine's own (connect-events.ts) replaces this.
  integration_connect_prompt: notYet,
  // Delegation and work progress: the engine's own (work-events.ts) replace these.
  task_dispatched: notYet,
  task_started: notYet,
  task_progress: notYet,
  task_status_ack: notYet,
  tool_executed: notYet,
  task_completed: notYet,
  task_failed: notYet,
  bot_spawned: notYet,
  bot_dissolved: notYet,
  helper_state_change: notYet,
  recurring_task_started: notYet,
  recurring_task_completed: notYet,
  recurring_task_failed: notYet,
  ke_artifact: notYet,
  // The mirror's part is the knowledge mirror's; the engine's own adds the chat's part to it.
  knowledge_changed: (payload, context) => {
    if (context.isDesktop) context.hooks.knowledgeMirrorEvent('knowledge_changed', payload);
  },
  // Approvals: the engine's own (approval-events.ts) replace these.
  tool_approval_request: notYet,
  tool_approval_resolved: notYet,
  // Voice.
  dispatch_voice_inject: relayToVoice,
  // Local inference: the engine's own (local-jobs.ts) replace these.
  byo_sub_prompt: notYet,
  byo_sub_background: notYet,
} satisfies Record<string, StreamHandler>;
