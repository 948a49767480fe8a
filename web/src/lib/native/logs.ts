// The host's log file: the page's own lines go into it.
import { invokeNative } from './native-call';

export type LogLevel = 'info' | 'warn' | 'error';

/** Writes one line "[scope] message" into the host's log; the host cleans it again. */
export const logFromWebview = (level: LogLevel, scope: string, message: string) =>
  invokeNative<void>('log_from_webview', { level, scope, message });
