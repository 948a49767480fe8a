// The compact shell's tabs, its branding, and what a navigation request hands
// to the phone and SMS tabs.
import { palette } from '../../../lib/kit';
import { webAddress } from '../../../lib/safe-links';

export type MobileTab = 'dashboard' | 'phone' | 'sms' | 'calendar';

export const MOBILE_TABS: ReadonlyArray<{ id: MobileTab; label: string }> = [
  { id: 'dashboard', label: 'Home' },
  { id: 'phone', label: 'Phone' },
  { id: 'sms', label: 'SMS' },
  { id: 'calendar', label: 'Calendar' },
];

/** The tab switch: the old view fades out upwards, then the new one in from below. */
export const MOBILE_FADE_MS = 150;

export interface HandOff {
  readonly number: string;
  readonly name: string;
  readonly callId: string;
}

export const NO_HAND_OFF: HandOff = { number: '', name: '', callId: '' };

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** The tab and hand-off of an `olvy-navigate` detail, or null when it is not for the communications tabs. */
export function handOffOf(detail: unknown): { tab: MobileTab; handOff: HandOff } | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const d = detail as Record<string, unknown>;
  if (d.nav !== 'communications') return null;
  return {
    tab: d.commsTab === 'sms' ? 'sms' : 'phone',
    handOff: { number: text(d.commsNumber), name: text(d.commsName), callId: text(d.commsCallId) },
  };
}

export interface MobileBranding {
  readonly accent: string;
  readonly name: string;
  readonly logoUrl: string | null;
  readonly poweredBy: boolean;
}

/** The header's look from the user's `org_branding`. */
export function brandingOf(orgBranding: unknown): MobileBranding {
  const b = typeof orgBranding === 'object' && orgBranding !== null ? (orgBranding as Record<string, unknown>) : {};
  return {
    accent: typeof b.accent_color === 'string' && b.accent_color !== '' ? b.accent_color : palette.accent,
    name: typeof b.org_name === 'string' && b.org_name !== '' ? b.org_name : 'OLVY_OS',
    logoUrl: webAddress(b.logo_url),
    poweredBy: b.powered_by !== false,
  };
}
