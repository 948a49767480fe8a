// The page's diagnostic lines, forwarded to the host's log with anything that
// looks like a secret masked and the length bounded. Outside the desktop shell
// there is no host log, and nothing happens.
import { logFromWebview, type LogLevel } from './native/logs';
import { isDesktopShell } from './native/native-call';

export type { LogLevel };

/** The longest message forwarded, before the truncation mark. */
export const MAX_FORWARDED_CHARS = 2000;
export const TRUNCATION_MARK = ' …[truncated]';

const namedSecret = /(api[-_]?key|token|secret|password|authorization)\s*[=:]\s*(?:bearer\s+)?\S+/gi;
const bearer = /bearer\s+\S+/gi;
// The public prefixes of an AI provider's secret keys, encoded JSON Web
// Tokens, a code host's personal tokens and a chat workspace's tokens.
const prefixedToken = /\b(?:sk-|eyJ|ghp_|xox[abposr]-)[A-Za-z0-9._-]{17,}/g;

/** Masks named secrets, bearer tokens and well-known token forms, in that order. */
export function redactLogText(text: string): string {
  return text
    .replace(namedSecret, (_match, word: string) => `${word}=[redacted]`)
    .replace(bearer, 'Bearer [redacted]')
    .replace(prefixedToken, '[redacted]');
}

/** One line, trimmed, at most MAX_FORWARDED_CHARS characters and the mark. */
export function shortenLogText(text: string): string {
  const line = text.replace(/\s+/g, ' ').trim();
  return line.length > MAX_FORWARDED_CHARS ? line.slice(0, MAX_FORWARDED_CHARS) + TRUNCATION_MARK : line;
}

/** Writes `message` to the host's log under `scope`. Never rejects. */
export async function forwardLog(level: LogLevel, scope: string, message: string): Promise<void> {
  if (!isDesktopShell()) return;
  try {
    await logFromWebview(level, scope, shortenLogText(redactLogText(message)));
  } catch {
    // The log is best effort; a page line that cannot be written is dropped.
  }
}
