// The window event by which any view asks the shell to show another view.

export const NAVIGATE_EVENT = 'olvy-navigate';

/** What a view may ask for: a view id, or an address, with side values some views read. */
export interface NavigateDetail {
  readonly nav?: string;
  readonly path?: string;
  readonly [side: string]: unknown;
}

export function requestNavigation(detail: NavigateDetail): void {
  window.dispatchEvent(new CustomEvent(NAVIGATE_EVENT, { detail }));
}

/** Session storage: the settings section another view leaves for the settings window to open at. */
export const PENDING_SETTINGS_SECTION_KEY = 'olvy_settings_section';

/** Session storage: what a navigation request with a communications tab hands to the communications view. */
export const COMMS_KEYS = {
  tab: 'olvy_comms_tab',
  number: 'olvy_comms_number',
  name: 'olvy_comms_name',
  callId: 'olvy_comms_call_id',
} as const;
