// The host's log file: the page's own lines go into it.
import { call, invokeNative } from './native-call';

export type LogLevel = 'info' | 'warn' | 'error';

/** Writes one line "[scope] message" into the host's log; the host cleans it again. */
export const logFromWebview = (level: LogLevel, scope: string, message: string) =>
  invokeNative<void>('log_from_webview', { level, scope, message });

/** The path of the host's log file. */
export const getDiagnosticsLogPath = call<string>('diagnostics_log_path');

/** The last `maxBytes` bytes of the host's log, as text. */
export const readLogTail = (maxBytes: number) => invokeNative<string>('read_log_tail', { maxBytes });

/** Shows the log file in the system's file manager. */
export const revealLogFile = call<void>('reveal_log_file');
