// The user's usage-analytics consent: read once a session, changed
// optimistically (the record changes at once and the cloud's answer replaces
// it; a refusal puts the earlier record back), shared by the first-visit
// notice and the account settings.
import { create } from 'zustand';
import { api } from '../lib/cloud/api';
import { onSessionEnd } from '../lib/session-end';

export interface AnalyticsConsent {
  readonly enabled: boolean;
  readonly default_enabled: boolean;
  readonly sale_share_opt_out: boolean;
  readonly chosen: boolean;
  readonly show_notice: boolean;
  readonly notice_seen: boolean;
  readonly allowed: boolean;
}

export type ConsentPhase = 'idle' | 'loading' | 'ready' | 'error';

export type ConsentPatch = { readonly enabled: boolean } | { readonly notice_seen: true };

export const ANALYTICS_COPY = {
  noticeTitle: 'Usage analytics',
  noticeBodyDefaultOn:
    "Olvy OS records which screens you open and which features you use, so we can see what works and where people get stuck. It never records your conversations, what Olvy says back, your files, or anything you type. It's on for your account — you can switch it off right here, now or later.",
  noticeBodyDefaultOff:
    'Olvy OS can record which screens you open and which features you use, so we can see what works and where people get stuck. It never records your conversations, what Olvy says back, your files, or anything you type. It stays off unless you switch it on.',
  toggleLabel: 'Usage analytics',
  toggleHint: 'Which screens and features you use — never your conversations, files, or anything you type.',
  saleShareVetoHint: 'Off while “Do not sell or share my personal information” is on.',
  doneLabel: 'Done',
  closeLabel: 'Close',
  saveError: "That didn't save — try again.",
  loadError: "Couldn't load this setting — reopen Settings to try again.",
  privacyIntro:
    'The data needed to run and secure the service is always on. Everything below is yours to switch off any time — personalization and adaptive learning are what let Olvy remember you.',
} as const;

const FIELDS = [
  'enabled',
  'default_enabled',
  'sale_share_opt_out',
  'chosen',
  'show_notice',
  'notice_seen',
  'allowed',
] as const;

/** The record from an answer; a field that is not a boolean reads false. */
export function consentFrom(value: unknown): AnalyticsConsent {
  const raw = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
  return Object.fromEntries(FIELDS.map((field) => [field, raw[field] === true])) as unknown as AnalyticsConsent;
}

/** What the record looks like once the patch is taken, before the cloud answers. */
export function applyConsentPatch(consent: AnalyticsConsent, patch: ConsentPatch): AnalyticsConsent {
  if ('enabled' in patch) {
    const enabled = patch.enabled;
    return {
      ...consent,
      enabled,
      chosen: true,
      show_notice: false,
      allowed: enabled && !consent.sale_share_opt_out,
    };
  }
  return {
    ...consent,
    notice_seen: true,
    show_notice: false,
    allowed: consent.chosen ? consent.allowed : consent.enabled && !consent.sale_share_opt_out,
  };
}

interface ConsentState {
  consent: AnalyticsConsent | null;
  phase: ConsentPhase;
  saving: boolean;
  saveError: boolean;
  noticeOpen: boolean;
  load(): Promise<void>;
  setEnabled(enabled: boolean): Promise<void>;
  dismissNotice(): Promise<void>;
  reset(): void;
}

const INITIAL = { consent: null, phase: 'idle', saving: false, saveError: false, noticeOpen: false } as const;

export const useAnalyticsConsentStore = create<ConsentState>()((set, get) => {
  // Only the latest save settles the record: an older answer arriving late must not undo a newer choice.
  let latestSave = 0;
  // A reset (sign-out) makes every answer still under way stale.
  let generation = 0;

  const save = async (patch: ConsentPatch) => {
    const before = get().consent;
    if (before === null) return;
    const mine = ++latestSave;
    const era = generation;
    set({ consent: applyConsentPatch(before, patch), saving: true, saveError: false });
    try {
      const answer = await api.user.updateAnalyticsConsent(patch);
      if (era !== generation || mine !== latestSave) return;
      set({ consent: consentFrom(answer), saving: false });
    } catch {
      if (era !== generation || mine !== latestSave) return;
      set({ consent: before, saving: false, saveError: true });
    }
  };

  return {
    ...INITIAL,
    load: async () => {
      if (get().phase === 'loading') return;
      const era = generation;
      set({ phase: 'loading' });
      try {
        const consent = consentFrom(await api.user.getAnalyticsConsent());
        if (era !== generation) return;
        set({ consent, phase: 'ready', noticeOpen: consent.show_notice });
      } catch {
        if (era !== generation) return;
        set({ phase: 'error' });
      }
    },
    setEnabled: (enabled) => save({ enabled }),
    dismissNotice: () => {
      if (get().consent === null) return Promise.resolve();
      set({ noticeOpen: false });
      return save({ notice_seen: true });
    },
    reset: () => {
      generation += 1;
      set(INITIAL);
    },
  };
});

// Nothing of one account's consent is left to the next.
onSessionEnd(() => useAnalyticsConsentStore.getState().reset());
