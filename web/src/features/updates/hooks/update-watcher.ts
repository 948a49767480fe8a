// The update watch: a launch check, a recheck every 4 hours and one when the
// page becomes visible after an hour without a check; one check at a time.
// `createUpdateWatcher` is the schedule alone; `startUpdateWatch` wires it to
// the shell's updater, page storage, the host log and the dialog.
import { forwardLog } from '../../../lib/forward-log';
import {
  checkForUpdate,
  closeUpdate,
  downloadAndInstallUpdate,
  getAppVersion,
  getHostPlatform,
  isDesktopShell,
  relaunchApp,
  type UpdateOffer,
} from '../../../lib/native';
import { WHATSNEW_SEEN_KEY, pageStorage } from '../../../lib/page/page-storage';
import type { UpdateInfo } from '../update-info';
import { checkWhatsNew } from './whats-new';

export type CheckKind = 'launch' | 'recheck';

export const RECHECK_INTERVAL_MS = 14_400_000;
export const VISIBLE_RECHECK_AFTER_MS = 3_600_000;

type IntervalHandle = ReturnType<typeof setInterval>;

export interface Timers {
  readonly now?: () => number;
  readonly setInterval?: (run: () => void, ms: number) => IntervalHandle;
  readonly clearInterval?: (handle: IntervalHandle) => void;
}

export interface UpdateWatcherDeps extends Timers {
  /** Asks the shell's updater; null when there is no later release. */
  readonly check: (kind: CheckKind) => Promise<UpdateOffer | null>;
  /** A release not offered before by this watch. */
  readonly onFound: (offer: UpdateOffer, kind: CheckKind) => void;
  /** The launch check found nothing: the running version is current. */
  readonly onLaunchCurrent: () => void;
  /** A release this watch already offered. */
  readonly onDuplicate: (offer: UpdateOffer) => void;
  readonly onError: (error: unknown) => void;
  /** Calls `listener` whenever the page becomes visible; returns the function that stops it. */
  readonly onVisible: (listener: () => void) => () => void;
  readonly runLaunchCheck: boolean;
}

/** Starts the schedule; returns the function that stops it. */
export function createUpdateWatcher(deps: UpdateWatcherDeps): () => void {
  const now = deps.now ?? (() => Date.now());
  const startInterval = deps.setInterval ?? ((run, ms) => globalThis.setInterval(run, ms));
  const stopInterval = deps.clearInterval ?? ((handle) => globalThis.clearInterval(handle));
  const offered = new Set<string>();
  let stopped = false;
  let running = false;
  let lastStart: number | null = null;

  async function runCheck(kind: CheckKind): Promise<void> {
    if (stopped || running) return;
    running = true;
    lastStart = now();
    try {
      const offer = await deps.check(kind);
      if (stopped) return;
      if (!offer) {
        if (kind === 'launch') deps.onLaunchCurrent();
      } else if (offered.has(offer.version)) {
        deps.onDuplicate(offer);
      } else {
        offered.add(offer.version);
        deps.onFound(offer, kind);
      }
    } catch (error) {
      if (!stopped) deps.onError(error);
    } finally {
      running = false;
    }
  }

  if (deps.runLaunchCheck) void runCheck('launch');
  const interval = startInterval(() => void runCheck('recheck'), RECHECK_INTERVAL_MS);
  const stopVisible = deps.onVisible(() => {
    if (lastStart === null || now() - lastStart > VISIBLE_RECHECK_AFTER_MS) void runCheck('recheck');
  });
  return () => {
    stopped = true;
    stopInterval(interval);
    stopVisible();
  };
}

export interface UpdateWatchHandlers {
  /** The dialog opens at once. */
  readonly onLaunch: (info: UpdateInfo) => void;
  /** Only the update pill shows. */
  readonly onBackground: (info: UpdateInfo) => void;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

function onPageVisible(listener: () => void): () => void {
  const onChange = () => {
    if (document.visibilityState === 'visible') listener();
  };
  document.addEventListener('visibilitychange', onChange);
  return () => document.removeEventListener('visibilitychange', onChange);
}

async function checkWithHeaders(kind: CheckKind): Promise<UpdateOffer | null> {
  const [version, platform] = await Promise.all([getAppVersion(), getHostPlatform()]);
  return checkForUpdate({
    'X-Olvy-App-Version': version,
    'X-Olvy-App-Platform': platform.os,
    'X-Olvy-Update-Check': kind,
  });
}

function offerToInfo(offer: UpdateOffer): UpdateInfo {
  const { version } = offer;
  return {
    kind: 'available',
    version,
    notes: offer.body ?? '',
    date: offer.date ?? '',
    install: async () => {
      try {
        await downloadAndInstallUpdate(offer.rid);
      } catch (error) {
        void forwardLog('error', 'updater', `download/install of ${version} failed: ${errorText(error)}`);
        throw error;
      }
      void forwardLog('info', 'updater', `update ${version} installed — relaunching`);
      await relaunchApp();
    },
  };
}

let launchCheckStarted = false;

/**
 * Inside the desktop shell, starts the update watch; the first watch of the
 * page's life checks at once, later ones only recheck. Returns the function
 * that stops it (which does nothing outside the shell).
 */
export function startUpdateWatch(handlers: UpdateWatchHandlers, timers: Timers = {}): () => void {
  if (!isDesktopShell()) return () => {};
  const runLaunchCheck = !launchCheckStarted;
  launchCheckStarted = true;
  return createUpdateWatcher({
    ...timers,
    runLaunchCheck,
    check: checkWithHeaders,
    onFound: (offer, kind) => {
      pageStorage.set(WHATSNEW_SEEN_KEY, offer.version);
      void forwardLog('info', 'updater', `update ${offer.version} available (${kind} check)`);
      const info = offerToInfo(offer);
      if (kind === 'launch') handlers.onLaunch(info);
      else handlers.onBackground(info);
    },
    onLaunchCurrent: () => void checkWhatsNew(handlers.onLaunch),
    onDuplicate: (offer) => void closeUpdate(offer.rid).catch(() => {}),
    onError: (error) => {
      console.warn('[updater] Update check failed:', error);
      void forwardLog('warn', 'updater', `update check failed: ${errorText(error)}`);
    },
    onVisible: onPageVisible,
  });
}
