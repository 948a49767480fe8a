// Page-wide window events without payload. Kept apart from the client so the
// cloud stand-in can read the catalogue without loading page code.

/** After every successful token refresh; open event streams reconnect with the new token. */
export const TOKEN_REFRESHED_EVENT = 'olvy:token_refreshed';
/** The session is over; the sign-in state signs out. */
export const AUTH_EXPIRED_EVENT = 'olvy:auth_expired';
/** A local folder was registered with or removed from the cloud's index. */
export const LOCAL_FOLDERS_CHANGED_EVENT = 'olvy:local-index-folders-changed';
