// The team is the page-wide helpers query: its answers also colour the orbs
// and rebuild the world's roster, so one query serves the page and the world.
export {
  fetchHelpers as fetchTeam,
  helpersQuery as teamQuery,
  useHelpers as useTeam,
} from '../../../lib/cloud/helpers';
