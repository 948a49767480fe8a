// How long ago something happened, in the few words a small block has room for.

/** "now" under a minute, then whole minutes, hours or days with their letter and `suffix`; none for an unreadable time. */
export function ageText(iso: unknown, now: number, suffix = ''): string | null {
  const time = typeof iso === 'string' ? Date.parse(iso) : Number.NaN;
  if (Number.isNaN(time)) return null;
  const minutes = Math.floor(Math.max(0, now - time) / 60_000);
  if (minutes < 1) return 'now';
  if (minutes < 60) return `${minutes}m${suffix}`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h${suffix}`;
  return `${Math.floor(hours / 24)}d${suffix}`;
}
