// The words of the consent cards: what a card asks, what it names, and the
// machine-access request's sentence.

export type GrantKind = 'app' | 'folder' | 'accessibility' | 'screen_recording' | 'pairing';

export const DEFAULT_ACTOR = 'A companion';
const CALENDAR_BUNDLE_ID = 'com.apple.iCal';

export const isOsKind = (kind: string): kind is 'accessibility' | 'screen_recording' =>
  kind === 'accessibility' || kind === 'screen_recording';

/** Lower-cases A to Z only, as bundle ids are compared. */
export function asciiLower(text: string): string {
  return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

const actorOr = (actor: string | null | undefined) => (actor ? actor : DEFAULT_ACTOR);
const toAction = (action: string | null | undefined) => (action ? ` — to ${action}` : '');

/** The card's one sentence for a grant request of any kind. */
export function grantSummary(
  kind: string,
  displayName: string,
  action: string | null | undefined,
  actor: string | null | undefined,
  bundleId: string | null | undefined,
): string {
  const who = actorOr(actor);
  const to = toAction(action);
  switch (kind) {
    case 'folder':
      return `${who} wants access to the folder ${displayName}${to}.`;
    case 'accessibility':
      return `${who} needs macOS Accessibility turned on for Olvy OS${to}.`;
    case 'screen_recording':
      return `${who} needs macOS Screen Recording turned on for Olvy OS${to}.`;
    case 'pairing':
      return `${who} wants to use ${displayName} — connect the Olvy OS extension${to}.`;
    default:
      return bundleId === CALENDAR_BUNDLE_ID
        ? `${who} wants to control ${displayName}${to}. macOS will also ask about your calendar — allow that prompt too.`
        : `${who} wants to control ${displayName}${to}.`;
  }
}

/** What a card names as the thing being allowed. */
export function grantTarget(kind: string, displayName: string | null | undefined): string {
  if (kind === 'folder') return `the folder ${displayName ?? ''}`;
  if (kind === 'accessibility') return 'macOS Accessibility for Olvy OS';
  if (kind === 'screen_recording') return 'macOS Screen Recording for Olvy OS';
  return displayName ? displayName : 'this app';
}

export type MachineNeed = 'switch' | 'companion';

export function machineAccessSummary(
  name: string,
  needs: readonly string[],
  reason: string | null | undefined,
  thisMachine: string,
): string {
  const trimmed = reason?.trim() ?? '';
  const to = trimmed ? ` — to ${trimmed}` : '';
  const head = `${name} wants to see and act on ${thisMachine}${to}.`;
  return needs.includes('switch') ? `${head} Machine access is off for this workspace.` : head;
}
