// The diagnostics a user can paste into a support request: the app's
// version, the platform, where the full log is and the end of it, with
// anything that looks like a secret masked.
import { writeToClipboard } from './clipboard';
import { redactLogText } from './forward-log';
import { getDiagnosticsLogPath, readLogTail } from './native/logs';
import { getAppVersion } from './native/updater';

/** How much of the log's end is copied. */
export const DIAGNOSTICS_TAIL_BYTES = 65536;
export const EMPTY_LOG_TEXT = '(the log is empty — nothing recorded yet this run)';

export interface DiagnosticsEnv {
  readonly now: () => Date;
  readonly platform: () => string;
  /** Puts the text on the clipboard once it is ready. */
  readonly write: (text: Promise<string>) => Promise<void>;
}

const pageEnv = (): DiagnosticsEnv => ({
  now: () => new Date(),
  platform: () => (typeof navigator !== 'undefined' && navigator.platform) || 'unknown',
  write: writeToClipboard,
});

/** The diagnostics text. Rejects when the host cannot answer (outside the shell too). */
export async function diagnosticsText(env: Pick<DiagnosticsEnv, 'now' | 'platform'> = pageEnv()): Promise<string> {
  const [version, path, tail] = await Promise.all([
    getAppVersion(),
    getDiagnosticsLogPath(),
    readLogTail(DIAGNOSTICS_TAIL_BYTES),
  ]);
  const log = redactLogText(tail).trim();
  return [
    `Olvy OS diagnostics — v${version} (${env.platform()})`,
    `Captured ${env.now().toISOString()}`,
    `Full log: ${path}`,
    '',
    log || EMPTY_LOG_TEXT,
    '',
  ].join('\n');
}

/** Puts the diagnostics text on the clipboard. Call it from the click that asks for it. */
export async function copyDiagnostics(env: DiagnosticsEnv = pageEnv()): Promise<void> {
  const text = diagnosticsText(env);
  const written = env.write(text);
  // The host's own sentence, when it could not answer, says more than the clipboard's refusal.
  written.catch(() => {});
  await text;
  await written;
}
