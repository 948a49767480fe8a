// Every query key of the home page, in one place, so a refresh names exactly
// the keys the queries use.
import { HELPERS_KEY } from '../../../lib/cloud/helpers';

export { currentUserKey } from '../../../lib/cloud/current-user';

export const homeKeys = {
  conversations: ['conversations'],
  team: HELPERS_KEY,
} as const;
