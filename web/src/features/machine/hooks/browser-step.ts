// The browser part of the first-run machine step: which browsers it offers on
// this platform, and when the chosen ones are ready.
import type { HostOs } from '../../../lib/page/host-platform';

export type StepBrowser = 'safari' | 'chrome';

export interface StepBrowserOption {
  readonly id: StepBrowser;
  readonly label: string;
  readonly detail: string;
}

const bridged = 'Uses the Olvy OS Browser Bridge';

export function stepBrowsers(os: HostOs): readonly StepBrowserOption[] {
  if (os === 'windows') return [{ id: 'chrome', label: 'Edge or Chrome', detail: bridged }];
  return [
    { id: 'safari', label: 'Safari', detail: 'A short guided setup, nothing to install' },
    { id: 'chrome', label: 'Chrome', detail: bridged },
  ];
}

export interface StepReadiness {
  readonly chosen: ReadonlySet<StepBrowser>;
  /** The user said the four Safari steps are done; nothing checks it. */
  readonly safariDone: boolean;
  readonly extensionConnected: boolean;
}

/** At least one browser chosen, and each chosen one ready. */
export function browsersReady({ chosen, safariDone, extensionConnected }: StepReadiness): boolean {
  if (chosen.size === 0) return false;
  return [...chosen].every((browser) => (browser === 'safari' ? safariDone : extensionConnected));
}

export const SAFARI_STEPS: readonly { readonly lead: string; readonly detail: string }[] = [
  {
    lead: "Open Safari's settings",
    detail: 'In Safari, click the Safari menu (top-left, next to the Apple) and choose Settings…',
  },
  {
    lead: 'Turn on the developer features',
    detail: 'Go to the Advanced tab and check “Show features for web developers” — a new Developer tab appears.',
  },
  {
    lead: 'Allow Olvy to drive Safari',
    detail:
      'In the Developer tab, under Automation, check “Allow remote automation and external agents” and “Allow JavaScript from Apple Events”.',
  },
  {
    lead: 'Say yes once when asked',
    detail:
      'The first time Olvy uses Safari, macOS shows its own permission ask — click Allow and it never asks again.',
  },
];
