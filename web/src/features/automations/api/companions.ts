// The team, from the page-wide helpers query that the roster events keep current.
export { useHelpers as useCompanions, type Helper } from '../../../lib/cloud/helpers';
