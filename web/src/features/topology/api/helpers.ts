// The team is the page-wide helpers query, shared with the world and the chat.
export { useHelpers, type Helper } from '../../../lib/cloud/helpers';
