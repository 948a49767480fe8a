// The cloud calls of turns run on the user's own Claude Code tool.
import { api, directApi } from '../../../lib/cloud/api';
import type { LocalCloud } from '../hooks/local-turn';

export const localCloud: LocalCloud = {
  persist: (body) => api.byoSub.persist<unknown>(body),
  turnContext: (companionId, text) => api.byoSub.turnContext<unknown>(companionId, text),
  stream: (conversationId, body) => api.conversations.byoSubStream<unknown>(conversationId, body),
  backgroundResult: (body) => directApi.byoSubBackground.result<unknown>(body),
};
