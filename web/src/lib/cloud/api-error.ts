// The cloud's HTTP failures as one error type, and the sentences views show for any failure.

/** An HTTP failure of the cloud, with what its JSON answer says about it. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly detail: string | null = null;
  readonly code: string | null = null;
  readonly data: Record<string, unknown> | null = null;

  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`API ${status}: ${body}`);
    let parsed: unknown;
    try {
      parsed = JSON.parse(body);
    } catch {
      return;
    }
    const detail = (parsed as { detail?: unknown } | null)?.detail;
    if (typeof detail === 'string') {
      if (detail.trim() !== '') this.detail = detail.trim();
    } else if (typeof detail === 'object' && detail !== null && !Array.isArray(detail)) {
      const fields = detail as Record<string, unknown>;
      this.data = fields;
      if (typeof fields.code === 'string') this.code = fields.code;
      if (typeof fields.message === 'string' && fields.message.trim() !== '') this.detail = fields.message.trim();
    }
  }
}

export const DEFAULT_FAILURE = 'Something went wrong. Try again.';

const byStatus: ReadonlyMap<number, string> = new Map([
  [401, "You're signed out. Sign in again."],
  [404, "That's gone or was never here."],
  [429, "That's a few too many tries. Give it a moment and try again."],
]);

/** The sentence to show the user for a failed call. */
export function userMessage(error: unknown, fallback: string = DEFAULT_FAILURE): string {
  if (error instanceof ApiError) {
    if (error.detail) return error.detail;
    if (error.status >= 500) return 'Something went wrong on our side. Try again in a moment.';
    return byStatus.get(error.status) ?? fallback;
  }
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (/failed to fetch|networkerror|load failed|network/i.test(message)) {
    return "Can't reach the server. Check your connection and try again.";
  }
  return fallback;
}
