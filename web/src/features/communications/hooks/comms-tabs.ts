// The view's tabs, which of them a narrow window offers, and the hand-off
// another view leaves in session storage for it.
import { COMMS_KEYS } from '../../../lib/page/navigate';
import type { KeyValueStorage } from '../../../lib/page/page-storage';

export const MOBILE_WIDTH = 640;

export type CommsTab = 'phone' | 'sms' | 'phone-test' | 'sms-test';

export const COMMS_TABS: readonly { readonly id: CommsTab; readonly label: string; readonly focus: string }[] = [
  { id: 'phone', label: 'Phone', focus: 'call logs' },
  { id: 'sms', label: 'SMS', focus: 'SMS threads' },
  { id: 'phone-test', label: 'Phone Test', focus: 'testing phone calls' },
  { id: 'sms-test', label: 'SMS Test', focus: 'testing SMS' },
];

/** The tabs a window of this width offers: the test benches need a desktop. */
export const tabsFor = (width: number) => (width < MOBILE_WIDTH ? COMMS_TABS.slice(0, 2) : COMMS_TABS);

export const commsFocusPath = (tab: string) =>
  `Communications — ${COMMS_TABS.find((entry) => entry.id === tab)?.focus ?? COMMS_TABS[0]?.focus}`;

export interface HandOff {
  /** The tab to show: "phone" without a stored one; a stored unknown tab shows nothing. */
  readonly tab: string;
  readonly number: string;
  readonly name: string;
  readonly callId: string;
  /** Whether the keys were there, and so are to be deleted. */
  readonly stored: boolean;
}

const NONE: HandOff = { tab: 'phone', number: '', name: '', callId: '', stored: false };

/** Reads the hand-off without changing storage; `clearHandOff` deletes it. */
export function readHandOff(session: KeyValueStorage): HandOff {
  const tab = session.get(COMMS_KEYS.tab);
  if (!tab) return NONE;
  const keeps = tab === 'phone' || tab === 'sms';
  const kept = (key: string) => (keeps ? (session.get(key) ?? '') : '');
  return {
    tab,
    number: kept(COMMS_KEYS.number),
    name: kept(COMMS_KEYS.name),
    callId: kept(COMMS_KEYS.callId),
    stored: true,
  };
}

export function clearHandOff(session: KeyValueStorage): void {
  for (const key of Object.values(COMMS_KEYS)) session.remove(key);
}
