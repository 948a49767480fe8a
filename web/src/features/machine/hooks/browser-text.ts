// The words of the browser surfaces: badges, the pairing code line, the steps.
import type { HostOs } from '../../../lib/page/host-platform';
import type { RelayStatus } from '../api/browser-bridge';

export const STARTING = 'starting…';
export const CODE_FALLBACK = "Couldn't start the browser connection — is another copy of Olvy OS running?";

/** The pairing code as it stands: awaited, known, or refused with the host's text. */
export type PairingCode =
  | { readonly kind: 'waiting' }
  | { readonly kind: 'ready'; readonly code: string }
  | { readonly kind: 'failed'; readonly message: string };

/** What the host or the event said, with anything but a true `connected` read as not connected. */
export function relayStatusOf(payload: unknown): RelayStatus {
  const record = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>) : {};
  const browser = typeof record.browser === 'string' && record.browser.trim() !== '' ? record.browser : null;
  return { connected: record.connected === true, browser };
}

const capitalised = (name: string) => name.charAt(0).toUpperCase() + name.slice(1);

/** The machine pane's badge. */
export function paneBadge(status: RelayStatus | null): string {
  if (!status?.connected) return 'not paired';
  return status.browser ? `${capitalised(status.browser)} paired` : 'paired';
}

/** The first-run row's badge once connected. */
export function connectedBadge(status: RelayStatus): string {
  return `${status.browser ? capitalised(status.browser) : 'Browser'} paired`;
}

/** The code, "starting…" while awaited, or why it could not be had. */
export function codeLine(code: PairingCode): string {
  if (code.kind === 'ready') return code.code;
  if (code.kind === 'waiting') return STARTING;
  return code.message !== '' ? code.message : CODE_FALLBACK;
}

export const bridgeHeading = (os: HostOs) =>
  os === 'windows' ? 'Edge, Chrome & other browsers' : 'Chrome & other browsers';

export const bridgeText = (os: HostOs) =>
  os === 'windows'
    ? "For Edge, Chrome, Brave, Arc or Opera, install the Olvy OS extension and pair it with this code — it lets Olvy use the browser you're already signed into."
    : "Safari works on its own. For Chrome, Edge, Brave, Arc or Opera, install the Olvy OS extension and pair it with this code — it lets Olvy use the browser you're already signed into.";

// Chromium browsers each keep their extensions at their own internal address.
const extensionPages: readonly (readonly [string, string])[] = [
  ['edge', 'edge://extensions'],
  ['brave', 'brave://extensions'],
  ['arc', 'arc://extensions'],
  ['opera', 'opera://extensions'],
  ['chrom', 'chrome://extensions'],
];

/** The browser's extensions page, or null for a browser not known by name. */
export function extensionsPage(browser: string | null | undefined): string | null {
  const name = (browser ?? '').toLowerCase();
  if (!name) return null;
  return extensionPages.find(([word]) => name.includes(word))?.[1] ?? null;
}

/** The pairing card's three steps for the named browser (null when it has no name). */
export function pairingSteps(browser: string | null): readonly string[] {
  const page = extensionsPage(browser);
  const first = browser
    ? `Open ${browser}'s extensions page${page ? ` (${page})` : ''} and turn on Developer mode.`
    : "Open your browser's extensions page and turn on Developer mode.";
  return [
    first,
    'Click "Load unpacked" and pick the Olvy OS extension folder.',
    "Click the extension's icon, paste the code below, press Pair.",
  ];
}
