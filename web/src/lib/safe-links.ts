// Links the interface shows or opens: only addresses of a few known kinds
// leave the page, and an in-app path never points at another site.
import { isDesktopShell } from './native/native-call';
import { openWithSystem } from './native/window';

const linkProtocols = new Set(['http:', 'https:', 'mailto:', 'tel:', 'sms:']);
const loopbackHosts = new Set(['localhost', '127.0.0.1']);

/** `text` when it is an absolute web, mail, telephone or text-message address; otherwise null. */
export function safeLinkHref(text: string | null | undefined): string | null {
  const trimmed = text?.trim();
  if (!trimmed) return null;
  let url: URL;
  try {
    url = new URL(trimmed);
  } catch {
    return null;
  }
  return linkProtocols.has(url.protocol) ? (text as string) : null;
}

function openInNewTab(href: string): void {
  window.open(href, '_blank', 'noopener,noreferrer');
}

/** Opens a link `safeLinkHref` accepts: with the system's handler in the shell, else in a new tab. */
export function openSafeLink(text: string): void {
  const href = safeLinkHref(text);
  if (href === null) return;
  if (isDesktopShell()) {
    openWithSystem(href).catch(() => {
      // The shell refused or failed; the link simply does not open.
    });
    return;
  }
  openInNewTab(href);
}

/**
 * The parsed address when it may be opened outside the app: https, or http to
 * this machine's loopback host; no embedded user or password. Throws with the
 * reason otherwise (and when `text` is no address at all).
 */
export function checkExternalUrl(text: string): URL {
  const url = new URL(text);
  if (url.username || url.password) throw new Error('External URL contains embedded credentials');
  if (!url.hostname) throw new Error('External URL has no hostname');
  const allowed = url.protocol === 'https:' || (url.protocol === 'http:' && loopbackHosts.has(url.hostname));
  if (!allowed) throw new Error(`External URL uses disallowed protocol: ${url.protocol}`);
  return url;
}

/** Opens a checked address with the system's handler, or in a new tab when the shell cannot. */
export async function openExternalUrl(text: string): Promise<void> {
  const url = checkExternalUrl(text);
  try {
    await openWithSystem(url.href);
  } catch {
    openInNewTab(url.href);
  }
}

/** The trimmed in-app path ("/settings"), or null when it could lead to another site. */
export function safeInternalPath(text: string | null | undefined): string | null {
  if (!text) return null;
  const path = text.trim();
  if (!path.startsWith('/') || path.startsWith('//') || path.includes('\\')) return null;
  return path;
}

/** An address the page may load: http or https only. */
export function webAddress(value: unknown): string | null {
  if (typeof value !== 'string' || value === '') return null;
  try {
    const url = new URL(value);
    return url.protocol === 'https:' || url.protocol === 'http:' ? value : null;
  } catch {
    return null;
  }
}
