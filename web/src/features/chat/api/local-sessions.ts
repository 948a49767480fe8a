// The cloud calls that keep local Claude Code sessions warm.
import { api } from '../../../lib/cloud/api';
import type { UpkeepCloud } from '../hooks/session-upkeep';

export const upkeepCloud: UpkeepCloud = {
  getUsage: () => api.user.getUsage<unknown>(),
  listCompanions: () => api.helpers.list<unknown>(),
  sessionInit: (companionId) => api.byoSub.sessionInit<unknown>(companionId),
  compactionBootstrap: (companionId, conversationId) =>
    api.byoSub.compactionBootstrap<unknown>(companionId, conversationId),
};
