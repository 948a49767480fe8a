// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { useChatStore } from '../../../stores/chat-store';
import { ManualClock } from '../../../test/fakes';
import { createConnectHandlers } from './connect-events';
import type { StreamContext } from './stream-context';

const chat = () => useChatStore.getState();

function prompt(payload: Record<string, unknown>) {
  const clock = new ManualClock();
  clock.time = Date.parse('2030-05-01T12:00:00Z');
  const handlers = createConnectHandlers({ chat, clock });
  handlers.integration_connect_prompt!(payload, {} as StreamContext);
}

describe('integration_connect_prompt', () => {
  it.each([
    [
      'all fields',
      {
        helper_name: 'Juno',
        toolkit: 'slack',
        display_name: 'Slack',
        auth_url: 'https://a.test',
        logo_url: 'https://l.test/s.png',
      },
      'juno',
      { toolkit: 'slack', displayName: 'Slack', authUrl: 'https://a.test', logoUrl: 'https://l.test/s.png' },
    ],
    [
      'only the toolkit',
      { toolkit: 'notion' },
      'olvy',
      { toolkit: 'notion', displayName: 'notion', authUrl: '', logoUrl: '' },
    ],
  ])('adds a connect card to the companion: %s', (_, payload, slug, card) => {
    prompt(payload);
    const stamp = Date.parse('2030-05-01T12:00:00Z');
    expect(chat().messages[slug]).toEqual([
      {
        id: `connect-${card.toolkit}-${stamp}`,
        role: 'assistant',
        content: '',
        timestamp: '2030-05-01T12:00:00.000Z',
        agentSlug: slug,
        channel: 'integration_connect',
        integrationConnect: card,
      },
    ]);
  });

  it('ignores a prompt without a toolkit', () => {
    prompt({ helper_name: 'Juno', display_name: 'Slack' });
    expect(chat().messages).toEqual({});
  });
});
