// Every query key of the home page, in one place, so a refresh names exactly
// the keys the queries use.
export { currentUserKey } from '../../../lib/cloud/current-user';

export const homeKeys = {
  conversations: ['conversations'],
  team: ['helpers'],
} as const;
