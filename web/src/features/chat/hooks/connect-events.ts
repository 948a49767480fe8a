// A companion's offer to connect an integration: a card in its conversation.
import type { Clock } from '../../../lib/clock';
import type { ChatState } from '../../../stores/chat-store';
import type { StreamHandlers } from './event-routes';
import type { Payload } from './stream-context';

const filled = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

export function createConnectHandlers(state: {
  readonly chat: () => ChatState;
  readonly clock: Clock;
}): Partial<StreamHandlers> {
  const { chat, clock } = state;
  return {
    integration_connect_prompt: (payload: Payload) => {
      const toolkit = filled(payload.toolkit);
      if (toolkit === undefined) return;
      const slug = filled(payload.helper_name)?.toLowerCase() ?? 'olvy';
      const now = clock.now();
      chat().addMessage(slug, {
        id: `connect-${toolkit}-${now}`,
        role: 'assistant',
        content: '',
        timestamp: new Date(now).toISOString(),
        agentSlug: slug,
        channel: 'integration_connect',
        integrationConnect: {
          toolkit,
          displayName: filled(payload.display_name) ?? toolkit,
          authUrl: filled(payload.auth_url) ?? '',
          logoUrl: filled(payload.logo_url) ?? '',
        },
      });
    },
  };
}
