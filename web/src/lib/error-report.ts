// The user's crash report. The error-report client itself comes with the
// updates and reports work; until then a report is written to the console,
// where the host's log forwarding will pick it up.

export function sendErrorReport(error: unknown): void {
  const message = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  console.error(`[error-report] crash report: ${message}`);
}
