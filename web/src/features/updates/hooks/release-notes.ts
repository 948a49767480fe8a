// Release notes in the small markdown subset the dialog renders.

export type NoteBlock =
  { readonly type: 'gap' } | { readonly type: 'heading' | 'bullet' | 'paragraph'; readonly text: string };

/** A piece of one line: plain, or bold between double asterisks. */
export interface NoteSpan {
  readonly text: string;
  readonly bold: boolean;
}

export const EMPTY_NOTES = 'This update includes improvements and fixes.';

export function parseReleaseNotes(notes: string): NoteBlock[] {
  const text = notes.replace(/\r/g, '').trim();
  if (text === '') return [];
  return text.split('\n').map((raw): NoteBlock => {
    const line = raw.trim();
    if (line === '') return { type: 'gap' };
    const heading = /^#{1,6} (.*)$/.exec(line);
    if (heading) return { type: 'heading', text: heading[1] ?? '' };
    const bullet = /^[-*•] (.*)$/.exec(line);
    if (bullet) return { type: 'bullet', text: bullet[1] ?? '' };
    return { type: 'paragraph', text: line };
  });
}

export function noteSpans(line: string): NoteSpan[] {
  const spans: NoteSpan[] = [];
  const bold = /\*\*(.+?)\*\*/g;
  let at = 0;
  for (const match of line.matchAll(bold)) {
    if (match.index > at) spans.push({ text: line.slice(at, match.index), bold: false });
    spans.push({ text: match[1] ?? '', bold: true });
    at = match.index + match[0].length;
  }
  if (at < line.length) spans.push({ text: line.slice(at), bold: false });
  return spans;
}

/** "December 1, 2026", or null when the date does not parse. */
export function formatReleaseDate(date: string): string | null {
  if (!date) return null;
  const parsed = new Date(date);
  if (Number.isNaN(parsed.getTime())) return null;
  return parsed.toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
}
