// The user's crash reports. The error-report client is set up at load with
// reporting off: it sends nothing until the user asks for a report, and then
// only that one, for at most a short flush. Without a configured address for
// the service (tests, development, the default build) nothing leaves at all.
import * as Sentry from '@sentry/react';
import type { BrowserOptions } from '@sentry/react';
import { redactLogText } from './forward-log';
import { isDesktopShell } from './native/native-call';
import { getAppVersion } from './native/updater';
import { getHostPlatform, osFromUserAgent } from './page/host-platform';
import { webglStatusStore } from './page/webgl';

/** The release name is this and the app's version. */
export const RELEASE_PREFIX = 'olvy-desktop@';
/** How long a report may take to leave before reporting is switched off again. */
export const CRASH_FLUSH_MS = 2000;

// An address that carries a token in its query is the event stream's (an
// event source cannot send headers): the whole address goes.
const tokenAddress = /\b[a-z][a-z0-9+.-]*:\/\/[^\s"'<>]*?[?&][^\s"'<>=&]*token=[^\s"'<>]*/gi;

/** Removes stream addresses and masks bearer values and other secret-looking words. */
export function scrubReportText(text: string): string {
  return redactLogText(text.replace(tokenAddress, '[redacted address]'));
}

function scrub<T>(value: T): T {
  if (typeof value === 'string') return scrubReportText(value) as T;
  if (Array.isArray(value)) return value.map(scrub) as T;
  if (value !== null && typeof value === 'object') {
    const copy: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(value)) copy[key] = scrub(inner);
    return copy as T;
  }
  return value;
}

function configuredDsn(): string | undefined {
  const configured = import.meta.env?.VITE_OLVY_SENTRY_DSN;
  return typeof configured === 'string' && configured !== '' ? configured : undefined;
}

export interface ErrorReportOptions {
  /** The service's address; the build setting when not given. */
  readonly dsn?: string;
  /** How reports leave; the browser's fetch when not given. */
  readonly transport?: BrowserOptions['transport'];
}

/** Sets the client up, reporting off, with the tags kept current. Called once by the entry script. */
export function initErrorReports(options: ErrorReportOptions = {}): void {
  Sentry.init({
    dsn: options.dsn ?? configuredDsn(),
    enabled: false,
    // No personal data of the SDK's own gathering: no user, cookies, headers, queries or bodies.
    dataCollection: { userInfo: false, cookies: false, httpHeaders: false, urlQueryParams: false, httpBodies: [] },
    environment: 'production',
    ...(options.transport ? { transport: options.transport } : {}),
    // Sessions are reports of their own; only a report the user asked for leaves.
    integrations: (defaults) => defaults.filter((integration) => integration.name !== 'BrowserSession'),
    beforeSend: (event) => scrub(event),
  });
  Sentry.setTag('os', osFromUserAgent(typeof navigator === 'undefined' ? '' : navigator.userAgent));
  void getHostPlatform().then((platform) => Sentry.setTag('os', platform.os));
  Sentry.setTag('webgl', webglStatusStore.getState().status);
  webglStatusStore.subscribe((state) => Sentry.setTag('webgl', state.status));
  if (isDesktopShell()) {
    getAppVersion().then(
      (version) => {
        const client = Sentry.getClient();
        if (client) client.getOptions().release = RELEASE_PREFIX + version;
        Sentry.setTag('app_version', version);
      },
      () => {
        // Reports then go without a release.
      },
    );
  }
}

/** Sends one report of `error`: reporting is on only while it leaves, for at most CRASH_FLUSH_MS. */
export async function sendCrashReport(error: unknown): Promise<void> {
  const client = Sentry.getClient();
  if (!client) return;
  client.getOptions().enabled = true;
  try {
    Sentry.captureException(error);
    await Sentry.flush(CRASH_FLUSH_MS);
  } finally {
    client.getOptions().enabled = false;
  }
}
