// A skill pack made from a file the user picked: its name and the record sent.

export type SkillFileResult =
  { readonly ok: true; readonly pack: Record<string, unknown> } | { readonly ok: false; readonly error: string };

export const SKILL_FILE_ACCEPT = '.md,.txt,.json,text/markdown,text/plain,application/json';
const MAX_NAME = 200;

/** The file name without its extension, runs of "-" and "_" as one space; "Skill" when nothing is left. */
export function fallbackSkillName(fileName: string): string {
  const base = fileName.replace(/\.[^./\\]*$/, '');
  return base.replace(/[-_]+/g, ' ').trim() || 'Skill';
}

export function skillFromFile(fileName: string, text: string): SkillFileResult {
  if (/\.json$/i.test(fileName)) {
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return { ok: false, error: "Couldn't upload that skill." };
    }
    const record = typeof parsed === 'object' && parsed !== null && !Array.isArray(parsed) ? parsed : {};
    const name = (record as { name?: unknown }).name;
    if (typeof name !== 'string' || name.trim() === '') return { ok: false, error: 'That JSON has no "name".' };
    return { ok: true, pack: { instructions: '', ...record } };
  }
  const firstLine = text.split(/\r?\n/).find((line) => line.trim() !== '') ?? '';
  const heading = firstLine.replace(/^\s*#+\s*/, '').trim();
  const name = heading !== '' && heading.length <= MAX_NAME ? heading : fallbackSkillName(fileName);
  return { ok: true, pack: { name, instructions: text } };
}
