// The screen-watching notes as the panel lists them.

export interface WatchNoteRow {
  readonly at_ms: number;
  readonly app: string | null;
}

export const NOTES_SHOWN = 6;
export const UNNAMED_APP = 'an app it could not name';

/** US English, 12-hour, local time: "1:05 PM". */
export function noteTime(atMs: number): string {
  const at = new Date(atMs);
  const hours = at.getHours();
  const minutes = String(at.getMinutes()).padStart(2, '0');
  return `${hours % 12 === 0 ? 12 : hours % 12}:${minutes} ${hours < 12 ? 'AM' : 'PM'}`;
}

/** The host's answer as notes; anything else is none. */
export function notesOf(answer: unknown): WatchNoteRow[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((value: unknown) => {
    if (typeof value !== 'object' || value === null) return [];
    const note = value as Record<string, unknown>;
    if (typeof note.at_ms !== 'number' || !Number.isFinite(note.at_ms)) return [];
    return [{ at_ms: note.at_ms, app: typeof note.app === 'string' && note.app !== '' ? note.app : null }];
  });
}

/** The newest few, newest first, as the lines of the panel. */
export function noteLines(notes: readonly WatchNoteRow[]): { key: string; time: string; app: string }[] {
  return [...notes]
    .sort((a, b) => b.at_ms - a.at_ms)
    .slice(0, NOTES_SHOWN)
    .map((note, index) => ({
      key: `${note.at_ms}-${index}`,
      time: noteTime(note.at_ms),
      app: note.app ?? UNNAMED_APP,
    }));
}
