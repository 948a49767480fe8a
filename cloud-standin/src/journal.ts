// The request journal that tests read through the control interface. Secrets
// (tokens, passwords, codes, keys) are masked before anything is kept.

export const REDACTED = '[redacted]';
const SECRET_NAME = /token|password|secret|api_?key|authorization|jwt|^code$|backup_codes|^mfa_code$/i;

export function isSecretName(name: string): boolean {
  return SECRET_NAME.test(name);
}

/** A copy with every value under a secret-looking key masked, at any depth. */
export function redact(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(redact);
  if (typeof value !== 'object' || value === null) return value;
  const copy: Record<string, unknown> = {};
  for (const [key, inner] of Object.entries(value)) copy[key] = isSecretName(key) ? REDACTED : redact(inner);
  return copy;
}

export interface JournalEntry {
  readonly seq: number;
  readonly at: string;
  readonly method: string;
  /** With secret path parameters masked and without the query. */
  readonly path: string;
  readonly operation: string | null;
  readonly query: Record<string, string>;
  readonly body: unknown;
  readonly status: number;
  /** The X-Olvy-... headers of an update-manifest request. */
  readonly headers?: Record<string, string>;
  /** For the MCP endpoint: whether the call's bearer was valid (the bearer is never kept). */
  readonly bearer_valid?: boolean;
}

export class Journal {
  private entries: JournalEntry[] = [];
  private seq = 0;

  constructor(
    private readonly now: () => number,
    private readonly limit = 2000,
  ) {}

  record(
    entry: Omit<JournalEntry, 'seq' | 'at' | 'query' | 'body'> & { query: URLSearchParams; body: unknown },
  ): JournalEntry {
    const query: Record<string, string> = {};
    for (const [key, value] of entry.query) query[key] = isSecretName(key) ? REDACTED : value;
    const kept: JournalEntry = {
      ...entry,
      seq: ++this.seq,
      at: new Date(this.now()).toISOString(),
      query,
      body: redact(entry.body),
    };
    this.entries.push(kept);
    if (this.entries.length > this.limit) this.entries.splice(0, this.entries.length - this.limit);
    return kept;
  }

  list(filter: { since?: number; operation?: string } = {}): JournalEntry[] {
    return this.entries.filter(
      (e) => e.seq > (filter.since ?? 0) && (filter.operation === undefined || e.operation === filter.operation),
    );
  }

  clear(): void {
    this.entries = [];
  }
}
